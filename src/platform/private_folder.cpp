#include "platform/private_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
// An output of several files, a helper's folder: a few at once at most.
constexpr std::size_t kSlotCount = 16;
constexpr std::size_t kNameCapacity = 32;  // ".stinfo-PID-XXXXXX" and its terminator
// Removing entries while listing them may skip some; each pass starts over,
// and a pass that removes nothing ends the work.
constexpr int kMaxPasses = 64;
// Levels of folders inside a private folder that its removal goes into.
constexpr int kMaxDepth = 4;
constexpr const char* kNamePrefix = ".stinfo-";

enum SlotState : int { kFree = 0, kTaken = 1, kReady = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  int parent_fd = -1;  // the folder that holds the private folder
  int folder_fd = -1;  // the private folder, for listing
  char name[kNameCapacity] = {};
};

Slot g_slots[kSlotCount];
std::atomic<int> g_child{0};
volatile sig_atomic_t g_armed = 0;
struct sigaction g_previous[kSignalCount] = {};
struct sigaction g_previous_file_size = {};
int g_hold_depth = 0;
sigset_t g_held_mask;  // the mask found when the outermost hold began

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kSignals) {
    sigaddset(&set, s);
  }
  return set;
}

// One pass over the folder's entries, "." and ".." left out: visit(name)
// for each, true when it removed the entry; true when any was removed. The
// entries are read with getdents64 into a buffer on the stack, since
// readdir may allocate.
template <typename Visit>
bool visit_entries_once(int folder_fd, Visit visit) {
  if (::lseek(folder_fd, 0, SEEK_SET) != 0) {
    return false;
  }
  alignas(8) char buffer[4096];
  bool removed = false;
  for (;;) {
    const long n = ::syscall(SYS_getdents64, folder_fd, buffer, sizeof buffer);
    if (n <= 0) {
      break;
    }
    // struct linux_dirent64: ino (8 bytes), off (8), reclen (2), type (1),
    // then the name with its terminator.
    constexpr std::size_t kReclenOffset = 16;
    constexpr std::size_t kNameOffset = 19;
    for (long at = 0; at < n;) {
      std::uint16_t reclen = 0;
      std::memcpy(&reclen, buffer + at + kReclenOffset, sizeof reclen);
      const char* name = buffer + at + kNameOffset;
      at += reclen;
      if (reclen == 0) {
        return removed;
      }
      if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && visit(name)) {
        removed = true;
      }
    }
  }
  return removed;
}

void clear_entries(int folder_fd, int depth);

// Unlinks each entry of the folder (a link itself, never what it names),
// and empties and removes a folder in it, down to depth levels: a library
// writing in the private folder may make folders of its own there.
bool remove_entries_once(int folder_fd, int depth) {
  return visit_entries_once(folder_fd, [folder_fd, depth](const char* name) {
    if (::unlinkat(folder_fd, name, 0) == 0) {
      return true;
    }
    if (errno != EISDIR) {
      return false;
    }
    if (::unlinkat(folder_fd, name, AT_REMOVEDIR) == 0) {
      return true;
    }
    const int inner =
        depth > 0 ? ::openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
    if (inner < 0) {
      return false;
    }
    clear_entries(inner, depth - 1);
    (void)::close(inner);
    return ::unlinkat(folder_fd, name, AT_REMOVEDIR) == 0;
  });
}

void clear_entries(int folder_fd, int depth) {
  for (int pass = 0; pass < kMaxPasses && remove_entries_once(folder_fd, depth); ++pass) {
  }
}

// Removes the entries of folder_fd, the folder name in parent_fd, and then
// that folder. Async-signal-safe: getdents64, lseek, openat, close,
// unlinkat.
void clear_folder(int parent_fd, int folder_fd, const char* name) {
  clear_entries(folder_fd, kMaxDepth);
  (void)::unlinkat(parent_fd, name, AT_REMOVEDIR);
}

void clear_slot(Slot& slot) {
  clear_folder(slot.parent_fd, slot.folder_fd, slot.name);
}

void close_slot(Slot& slot) {
  (void)::close(slot.folder_fd);
  (void)::close(slot.parent_fd);
  slot.folder_fd = -1;
  slot.parent_fd = -1;
  slot.name[0] = '\0';
}

// A child that does not end within its grace after the signal was passed
// on (it ignores the signal, or hangs) is killed, so that this process
// never waits forever with the signals held.
void wait_for_child_within_grace(int child) {
  constexpr int kGraceSteps = 200;  // of 10 ms: about 2 s
  const timespec step{0, 10 * 1000 * 1000};
  for (int i = 0; i < kGraceSteps; ++i) {
    const pid_t ended = ::waitpid(child, nullptr, WNOHANG);
    if (ended == child || (ended < 0 && errno != EINTR)) {
      return;
    }
    (void)::nanosleep(&step, nullptr);
  }
  (void)::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void on_signal(int signal_number) {
  const int saved_errno = errno;
  const int child = g_child.load();
  if (child > 0) {
    (void)::kill(child, signal_number);
    wait_for_child_within_grace(child);
  }
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kReady) {
      clear_slot(slot);
    }
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  (void)::sigaction(signal_number, &default_action, nullptr);
  errno = saved_errno;
  // Blocked while this handler runs: delivered, with its default action,
  // as soon as the handler returns.
  (void)::raise(signal_number);
}

std::string last_component(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of the names of the private folders that process pid makes.
std::string name_prefix_of(int pid) {
  return kNamePrefix + std::to_string(pid) + "-";
}

}  // namespace

void arm_output_signals() {
  if (g_armed != 0) {
    return;
  }
  g_armed = 1;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  (void)::sigaction(SIGXFSZ, &ignore, &g_previous_file_size);
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction& previous = g_previous[i];
    if (::sigaction(kSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_mask = cleanup_signal_set();
    (void)::sigaction(kSignals[i], &action, nullptr);
  }
}

int make_private_folder(const std::string& parent, PrivateFolder& folder) {
  arm_output_signals();
  Slot* slot = nullptr;
  for (Slot& candidate : g_slots) {
    int expected = kFree;
    if (candidate.state.compare_exchange_strong(expected, kTaken)) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr) {
    return EMFILE;
  }
  std::string path = parent + "/" + name_prefix_of(::getpid()) + "XXXXXX";
  std::vector<char> writable(path.begin(), path.end());
  writable.push_back('\0');
  hold_signals();
  int error = 0;
  if (::mkdtemp(writable.data()) == nullptr) {
    error = errno;
  } else {
    path.assign(writable.data());
    slot->parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    slot->folder_fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (slot->parent_fd < 0 || slot->folder_fd < 0) {
      error = errno;
      (void)::rmdir(path.c_str());
      close_slot(*slot);
    } else {
      const std::string name = last_component(path);
      std::memcpy(slot->name, name.c_str(), name.size() + 1);
      folder.slot = static_cast<int>(slot - g_slots);
      folder.path = path;
    }
  }
  slot->state.store(error == 0 ? kReady : kFree);
  release_signals();
  return error;
}

void remove_private_folder(PrivateFolder& folder) {
  if (folder.slot < 0) {
    return;
  }
  Slot& slot = g_slots[folder.slot];
  hold_signals();
  clear_slot(slot);
  slot.state.store(kTaken);
  close_slot(slot);
  slot.state.store(kFree);
  release_signals();
  folder.slot = -1;
}

void remove_private_folders_of(const std::string& parent, int pid) {
  const int parent_fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent_fd < 0) {
    return;
  }
  // Listed first and removed after, so that no removal makes the listing
  // skip a name.
  const std::string prefix = name_prefix_of(pid);
  std::vector<std::string> names;
  (void)visit_entries_once(parent_fd, [&](const char* name) {
    if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0) {
      names.emplace_back(name);
    }
    return false;
  });
  for (const std::string& name : names) {
    // A link, a file or anything but a folder is not opened.
    const int folder_fd =
        ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_fd >= 0) {
      clear_folder(parent_fd, folder_fd, name.c_str());
      (void)::close(folder_fd);
    }
  }
  (void)::close(parent_fd);
}

void pass_signals_to_child(int pid) {
  g_child.store(pid);
}

void hold_signals() {
  if (g_hold_depth++ == 0) {
    const sigset_t set = cleanup_signal_set();
    (void)::sigprocmask(SIG_BLOCK, &set, &g_held_mask);
  }
}

void release_signals() {
  if (g_hold_depth > 0 && --g_hold_depth == 0) {
    (void)::sigprocmask(SIG_SETMASK, &g_held_mask, nullptr);
  }
}

void reset_output_signals() {
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kFree) {
      close_slot(slot);
      slot.state.store(kFree);
    }
  }
  g_child.store(0);
  if (g_hold_depth > 0) {
    g_hold_depth = 1;
    release_signals();
  }
  sigemptyset(&g_held_mask);
  if (g_armed != 0) {
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      (void)::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
    (void)::sigaction(SIGXFSZ, &g_previous_file_size, nullptr);
  }
  g_armed = 0;
}
