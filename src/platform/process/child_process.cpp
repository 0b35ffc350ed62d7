#include "platform/process/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/common/file_status.h"
#include "platform/common/path_separator.h"
#include "platform/common/system_calls.h"
#include "platform/common/unique_fd.h"
#include "platform/publish/private_folder.h"

namespace v2to3::platform {

namespace {

void read_all(int fd, std::string& out) {
  std::array<char, 4096> piece{};
  for (;;) {
    const ssize_t got = sys::read(nullptr, fd, piece.data(), piece.size());
    if (got > 0) {
      out.append(piece.data(), static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return;
    }
  }
}

// Waits for the helper to end, then forgets it for the clean-up before
// reaping it, so that a signal never goes to a process that may have taken
// its number since. A helper ended by a signal could not remove its
// private folders: they are removed while it is still unreaped, so that
// the number in their names is still its own.
void wait_for(pid_t pid, const std::string& folders_parent, HelperEnd& end) {
  siginfo_t info{};
  while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  hold_signals();
  pass_signals_to_child(0);
  if (!folders_parent.empty() && info.si_pid == pid && info.si_code != CLD_EXITED) {
    remove_private_folders_of(folders_parent, pid);
  }
  int status = 0;
  pid_t reaped = -1;
  while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  release_signals();
  if (reaped != pid) {
    end.exited = true;
    end.exit_status = -1;
    return;
  }
  end.exited = WIFEXITED(status);
  end.exit_status = end.exited ? WEXITSTATUS(status) : 0;
  end.signal_number = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The pointers execve takes, null-terminated, into texts that outlive them.
std::vector<char*> text_pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers(texts.size() + 1, nullptr);
  std::transform(texts.begin(), texts.end(), pointers.begin(),
                 [](const std::string& t) { return const_cast<char*>(t.c_str()); });
  return pointers;
}

// The start itself; the helper starts with no signal blocked, whatever
// this process holds back meanwhile, and with the command's environment
// alone.
pid_t start(const std::string& path, const HelperCommand& command,
            const posix_spawn_file_actions_t& actions, int& error) {
  std::vector<char*> argv = text_pointers(command.args);
  std::vector<char*> envp = text_pointers(command.environment);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  return error == 0 ? pid : 0;
}

}  // namespace

std::string executable_folder() {
  std::array<char, 4096> path{};
  const ssize_t length = sys::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) {
    return {};
  }
  const std::string exe(path.data(), static_cast<std::size_t>(length));
  // The kernel names it from the root: "/a/b" is in "/a", "/b" in "/".
  const std::string folder = folder_prefix(exe);
  return folder.size() <= 1 ? folder : folder.substr(0, folder.size() - 1);
}

HelperFileState helper_file_state(const std::string& path) {
  struct stat info {};
  if (sys::stat(path.c_str(), &info) != 0) {
    return HelperFileState::kMissing;
  }
  if (!is_regular_file(info)) {
    return HelperFileState::kNotRegular;
  }
  return sys::access(path.c_str(), X_OK) == 0 ? HelperFileState::kExecutable
                                              : HelperFileState::kNotExecutable;
}

std::vector<std::string> environment_entries() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    entries.emplace_back(*entry);
  }
  return entries;
}

HelperEnd run_helper(const std::string& path, const HelperCommand& command,
                     const std::vector<PassedDescriptor>& passed, bool capture_output,
                     const std::string& folders_parent) {
  HelperEnd end;
  int ends[2] = {-1, -1};
  if (capture_output && sys::pipe2(ends, O_CLOEXEC) != 0) {
    end.start_error = errno;
    return end;
  }
  const UniqueFd output_read(ends[0]);
  UniqueFd output_write(ends[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (capture_output) {
    posix_spawn_file_actions_adddup2(&actions, output_write.get(), STDOUT_FILENO);
  }
  for (const PassedDescriptor& p : passed) {
    posix_spawn_file_actions_adddup2(&actions, p.source, p.target);
  }

  // Held from before the start until the helper is known to the clean-up,
  // so that no signal ends this process with the helper left running.
  arm_output_signals();
  hold_signals();
  const pid_t pid = start(path, command, actions, end.start_error);
  pass_signals_to_child(pid);
  release_signals();
  posix_spawn_file_actions_destroy(&actions);
  output_write.reset();  // the helper's copy alone is left: its end is the output's
  if (pid > 0) {
    end.started = true;
    if (capture_output) {
      read_all(output_read.get(), end.output);
    }
    wait_for(pid, folders_parent, end);
  }
  return end;
}

std::string signal_text(int signal_number) {
  const char* text = ::strsignal(signal_number);
  return text != nullptr ? text : "signal " + std::to_string(signal_number);
}

int duplicate_descriptor(int fd, int lowest) {
  return sys::duplicate(nullptr, fd, lowest);
}

}  // namespace v2to3::platform
