#pragma once

// How stinfo writes a file the user names (the map, the export, the page):
// published whole, never patched in place.
//
// Each output is written into a private folder that this run makes inside
// OUT's folder (so on the same file system), flushed, synced and closed with
// every error checked, and only then renamed onto its final name. Until
// that rename nothing of it is visible under the user's names; on any
// failure (a full disk, the file size limit, an exception) the private
// folder and the names this run itself placed are removed, and nothing
// else. A signal that ends the run removes the private folder too.
//
// One rule says what may be replaced, checked for every final name before
// anything is written:
//   * never a folder, a device, a FIFO or a socket, even with overwrite;
//   * never an input of this run (same device and inode), even with
//     overwrite, nor a link to one;
//   * never a link to nothing;
//   * anything else that exists only with overwrite; a link is then
//     replaced by the new file, never followed.
// Without overwrite each rename itself refuses a name that appeared in the
// meantime, so of two runs racing for one OUT one publishes it and the
// other fails. A failed overwrite leaves the earlier files as they were.
//
// Messages go to err as "stinfo: NAME: cannot write WHAT: why".

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_identity.h"
#include "platform/private_folder.h"

struct OutputRules {
  std::string what;  // named in messages: "the map", "the export", "the page"
  bool overwrite = false;
  std::vector<FileIdentity> inputs;  // every file this run reads
};

// The folder of an output's name ("." for a bare name), where its private
// folder is made.
std::string output_folder(const std::string& name);

// An output of one or several files. Declare every final name it may write
// (all in OUT's folder, OUT itself first); begin() checks the rule for each
// and makes the private folder. Write each file at its staged_path(), then
// publish() the files that were written. Destroyed unpublished (a failure,
// an early return, an exception), it removes its private folder.
//
//   OutputPublication output({"the export", overwrite, inputs}, err);
//   if (!output.begin({"out.shp", "out.shx", "out.dbf", "out_names.dbf"})) ...
//   (a library writes output.staged_path("out.shp") and names its
//   companions itself, beside it in output.private_folder())
//   return output.publish(files_the_library_lists);  // out.shp first
class OutputPublication {
 public:
  OutputPublication(OutputRules rules, std::ostream& err);
  ~OutputPublication();
  OutputPublication(const OutputPublication&) = delete;
  OutputPublication& operator=(const OutputPublication&) = delete;

  // False, after a message, when a name may not be written or the private
  // folder cannot be made.
  bool begin(const std::vector<std::string>& final_names);

  // The private folder, for a library that names its files itself: a
  // file there called as a final name's last component is that name's.
  const std::string& private_folder() const { return folder_.path; }
  // Where the file of a declared final name is written.
  std::string staged_path(const std::string& final_name) const;

  // Renames the given staged files (paths in the private folder, each of
  // a declared final name) onto their final names in this order, the main
  // file first; each is synced before any is renamed. On failure, after a
  // message, every name this run placed is removed (a replaced file is
  // put back) and false is answered. Either way the private folder is
  // removed, with anything else left in it. With overwrite, a declared
  // name that was not written this time loses what an earlier output left
  // there, which would otherwise pass for part of this one.
  bool publish(const std::vector<std::string>& staged_paths);

  // Reports a failure of the writing, with the errno value that caused it,
  // in the same words as the rest.
  void report_failure(const std::string& name, int error) const;

 private:
  // A name this run placed: the file it put there, and where the file it
  // replaced waits (empty when none was kept).
  // A name this run emptied instead (set_aside): previous is where the
  // earlier file waits.
  struct Placement {
    std::string name;
    std::string previous;
    FileIdentity placed;
    bool set_aside = false;
  };

  bool place_all(const std::vector<std::pair<std::string, std::string>>& moves,
                 const std::vector<std::string>& unwritten, std::vector<Placement>& placed) const;
  bool may_write(const std::string& name) const;
  void refuse(const std::string& name, const std::string& why) const;
  const std::string* final_name_of(const std::string& staged) const;
  void abandon();

  OutputRules rules_;
  std::ostream& err_;
  std::vector<std::string> names_;
  PrivateFolder folder_;
};

// The whole-file form for an output of one file: "-" writes to standard
// output (a write error still fails); any other OUT is published as above.
// False, after a message on err, when the output could not be made whole.
bool publish_single_output(const std::string& out, const OutputRules& rules,
                           const std::function<void(std::ostream&)>& write,
                           std::ostream& standard_output, std::ostream& err);
