#include "platform/publish/private_folder.h"

#include <signal.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/common/folder_listing.h"
#include "platform/common/system_calls.h"
#include "platform/publish/folder_files.h"
#include "platform/publish/folder_removal.h"
#include "platform/publish/open_file_contents.h"
#include "platform/publish/publication_guard.h"

namespace v2to3::platform {

namespace {

// An output of several files, a helper's folder: a few at once at most.
constexpr std::size_t kSlotCount = 16;
constexpr std::size_t kNameCapacity = 64;
constexpr std::size_t kNoteCapacity = 4096;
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
bool g_armed = false;
// Written on standard error by the handler, when set.
char g_note[kNoteCapacity] = {};  // not reset: g_note_length says how much counts
std::atomic<std::size_t> g_note_length{0};

void close_slot(Slot& slot) {
  close_descriptor(slot.folder_fd);
  close_descriptor(slot.parent_fd);
  slot.folder_fd = -1;
  slot.parent_fd = -1;
  slot.name[0] = '\0';
}

// A child that does not end within its grace after the signal was passed
// on (it ignores the signal, or hangs) is killed, so that this process
// never waits forever with the signals held.
void wait_for_child_within_grace(int child) {
  constexpr int kGraceSteps = 200;  // of 10 ms: about 2 s
  const timespec step{0, 10L * 1000 * 1000};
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

// Only async-signal-safe calls: write, kill, waitpid, nanosleep and those of
// folder_removal.h (the fault seam's question before each answers without
// allocating or locking: fault_seam.h).
void on_signal(int signal_number) {
  const int saved_errno = errno;
  const std::size_t note = g_note_length.load();
  if (note > 0) {
    const ssize_t written = sys::write(nullptr, STDERR_FILENO, g_note, note);
    (void)written;  // nothing more can be done about a failed note
  }
  const int child = g_child.load();
  if (child > 0) {
    (void)::kill(child, signal_number);
    wait_for_child_within_grace(child);
  }
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kReady) {
      (void)remove_folder_at(slot.parent_fd, slot.folder_fd, slot.name);
    }
  }
  errno = saved_errno;
}

int watch_folder(int parent_fd, int folder_fd, const char* name) {
  const std::size_t length = std::strlen(name);
  if (length >= kNameCapacity) {
    return -1;
  }
  for (Slot& slot : g_slots) {
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kTaken)) {
      continue;
    }
    slot.parent_fd = sys::duplicate(nullptr, parent_fd, 3);
    slot.folder_fd = sys::duplicate(name, folder_fd, 3);
    if (slot.parent_fd < 0 || slot.folder_fd < 0) {
      close_slot(slot);
      slot.state.store(kFree);
      return -1;
    }
    std::memcpy(slot.name, name, length + 1);
    slot.state.store(kReady);
    return static_cast<int>(&slot - g_slots);
  }
  return -1;
}

void forget_folder(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= kSlotCount) {
    return;
  }
  Slot& slot = g_slots[index];
  slot.state.store(kTaken);
  close_slot(slot);
  slot.state.store(kFree);
}

// A note stays for the rest of the run: whenever a signal ends it, each
// output it has published is said to be whole.
void release_noting(const char* note) {
  const std::size_t length = note == nullptr ? 0 : std::strlen(note);
  const std::size_t held = g_note_length.load();
  if (length > 0 && held + length < kNoteCapacity) {
    std::memcpy(g_note + held, note, length + 1);
    g_note_length.store(held + length);
  }
  release_signals();
}

// Whether the private folder may hold a journal with a commit written in
// it: a folder that cannot be listed, or a journal that cannot be read,
// may, and is kept for the next run's recovery to judge.
bool may_hold_a_commit(int folder_fd) {
  std::vector<std::string> entries;
  if (list_folder(folder_fd, entries) != 0) {
    return true;
  }
  const std::string start = kCommitJournalStart;
  for (const std::string& entry : entries) {
    if (entry.compare(0, start.size(), start) != 0) {
      continue;
    }
    int opened = -1;
    if (open_file_at(folder_fd, entry, opened) != 0) {
      return true;
    }
    const UniqueFd journal(opened);
    std::string text;
    if (read_whole(journal.get(), text) != 0 || !text.empty()) {
      return true;
    }
  }
  return false;
}

constexpr PublicationGuard kSignalGuard{watch_folder, forget_folder, hold_signals, release_noting};

}  // namespace

void arm_output_signals() {
  if (g_armed) {
    return;
  }
  g_armed = true;
  ignore_file_size_signal();
  arm_termination_signals(on_signal);
  set_publication_guard(&kSignalGuard);
}

std::string private_folder_prefix(int pid) {
  return kNamePrefix + std::to_string(pid) + "-";
}

std::string new_private_folder_name() {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[6] = {};
  if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    timespec now{};
    (void)::clock_gettime(CLOCK_MONOTONIC, &now);
    static unsigned counter = 0;
    const unsigned long mixed = static_cast<unsigned long>(now.tv_nsec) + 7919UL * ++counter;
    for (std::size_t i = 0; i < sizeof random; ++i) {
      random[i] = static_cast<unsigned char>(mixed >> (i * 5));
    }
  }
  std::string name = private_folder_prefix(::getpid());
  for (const unsigned char byte : random) {
    name += kLetters[byte % (sizeof kLetters - 1)];
  }
  return name;
}

bool maker_has_ended(const std::string& name) {
  const std::string start = kNamePrefix;
  if (name.compare(0, start.size(), start) != 0) {
    return false;
  }
  const long pid = std::strtol(name.c_str() + start.size(), nullptr, 10);
  return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int make_private_folder(const std::string& parent, PrivateFolder& folder) {
  arm_output_signals();
  int parent_fd = -1;
  int error = open_folder_path(parent, parent_fd);
  if (error != 0) {
    return error;
  }
  hold_signals();
  std::string name;
  int folder_fd = -1;
  do {
    name = new_private_folder_name();
    error = make_private_entry(parent_fd, name, folder_fd);
  } while (error == EEXIST);
  if (error == 0) {
    folder.slot = watch_folder(parent_fd, folder_fd, name.c_str());
    if (folder.slot < 0) {
      (void)remove_empty_folder(parent_fd, name);
      error = EMFILE;
    } else {
      folder.path = parent + "/" + name;
    }
  }
  close_descriptor(folder_fd);
  close_descriptor(parent_fd);
  release_signals();
  return error;
}

void remove_private_folders_of(const std::string& parent, int pid) {
  int parent_fd = -1;
  if (open_folder_path(parent, parent_fd) != 0) {
    return;
  }
  // Listed first and removed after, so that no removal makes the listing
  // skip a name.
  const std::string prefix = private_folder_prefix(pid);
  std::vector<std::string> names;
  (void)list_folder(parent_fd, names);
  for (const std::string& name : names) {
    int folder_fd = -1;
    // A link, a file or anything but a folder is not opened.
    if (name.compare(0, prefix.size(), prefix) == 0 &&
        open_subfolder(parent_fd, name, folder_fd) == 0) {
      if (!may_hold_a_commit(folder_fd)) {
        (void)remove_folder_at(parent_fd, folder_fd, name.c_str());
      }
      close_descriptor(folder_fd);
    }
  }
  close_descriptor(parent_fd);
}

void pass_signals_to_child(int pid) {
  g_child.store(pid);
}

void reset_output_signals() {
  for (std::size_t i = 0; i < kSlotCount; ++i) {
    if (g_slots[i].state.load() != kFree) {
      forget_folder(static_cast<int>(i));
    }
  }
  g_child.store(0);
  g_note_length.store(0);
  set_publication_guard(nullptr);
  reset_termination_signals();
  g_armed = false;
}

}  // namespace v2to3::platform
