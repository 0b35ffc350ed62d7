#pragma once

namespace v2to3::platform {

// The seam through which tests make the file layer's system calls fail.
//
// Every system call of the file layer is made through its wrapper
// (system_calls.h, folder_calls.h), which asks fault_strikes() first; a few
// points of the layer above the calls ask too (a buffered file's reads and
// writes, a kernel copy or a rename flag refused). The programs never
// install a seam, so a point costs one load and one branch; a test installs
// one (install_fault_seam, or the ready "fail the Nth" plan of
// support/fault_plan.h) and the call it picks then fails for real, with
// errno set, so that failure paths which cannot be provoked from outside (a
// write failing in the middle of a copy) still run.
//
// The signal handlers' clean-up asks the seam too, so a seam's error_for
// must do only what a handler may: no allocation, no lock, no stdio.

// The operations a fault can strike. New fault points add their operation
// before kAny, which stands for every one of them.
enum class FaultOp {
  kOpen,               // open of a file of the buffered file layer
  kRead,               // read of such a file
  kWrite,              // write, of such a file or of an output being written
  kClose,              // close of such a file
  kDelete,             // unlink of a file by name
  kFreeSpace,          // free-space query of a drive
  kKernelCopy,         // copy call inside the kernel, failing (an I/O error)
  kKernelCopyRefused,  // copy call inside the kernel, refused (another file system)
  kLookUp,             // look-up of a name (stat, a folder read for a spelling)
  kCreate,             // creation of a new file of an output
  kFsync,              // fsync of an output or of its folder
  kLink,               // link of an output under its final name
  kRename,             // rename of an output or of the file it replaces
  kFolderRead,         // read of a folder's entries
  kMkdir,              // creation of a folder
  kRenameFlag,         // a rename flag, refused as by a file system without it
  kLock,               // a lock taken on an output's names or a journal
  kUnnamedFile,        // an unnamed file (O_TMPFILE), refused as by a file system without it
  kModeChange,         // a change of an entry's mode and owner, refused
  kAny,
};

class FaultSeam {
 public:
  // The errno value with which this operation fails, or 0 to let it run.
  // path is the file the operation is for; nullptr when it names none.
  virtual int error_for(FaultOp op, const char* path) = 0;
  // Called with the path just before each open of the buffered file layer,
  // so a test can change the file system at that moment.
  virtual void before_open(const char* path) { (void)path; }
  // Bytes per kernel copy call; 0 for the usual.
  virtual long kernel_copy_chunk() { return 0; }

 protected:
  FaultSeam() = default;
  FaultSeam(const FaultSeam&) = default;
  FaultSeam& operator=(const FaultSeam&) = default;
  ~FaultSeam() = default;
};

// The installed seam; nullptr (the programs) for none.
extern FaultSeam* g_fault_seam;

// Installs seam for every later fault point; nullptr removes it. The seam
// must outlive its installation.
void install_fault_seam(FaultSeam* seam);

// Removes the seam, as in a new process.
void reset_fault_seam();

// Asks the installed seam; sets errno to its error. Out of line, off the
// path of the programs.
bool seam_strikes(FaultSeam* seam, FaultOp op, const char* path);

// True when this operation must fail; errno then holds its error.
inline bool fault_strikes(FaultOp op, const char* path) {
  FaultSeam* const seam = g_fault_seam;
  return seam != nullptr && seam_strikes(seam, op, path);
}

// The seam's hook before an open of the buffered file layer.
inline void fault_before_open(const char* path) {
  FaultSeam* const seam = g_fault_seam;
  if (seam != nullptr) {
    seam->before_open(path);
  }
}

// Bytes per kernel copy call the seam asks for; 0 for the usual.
inline long fault_kernel_copy_chunk() {
  FaultSeam* const seam = g_fault_seam;
  return seam == nullptr ? 0 : seam->kernel_copy_chunk();
}

}  // namespace v2to3::platform
