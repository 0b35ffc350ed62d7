/*
 * Starts a program with its three standard streams on pipes and follows it to its end. The
 * constructor forks, writes the whole input and closes that pipe; pump then gathers both output
 * streams, and reap collects the wait status without blocking. The waiting methods combine these
 * under one deadline, and wait_for_end kills a process that outlasts it. The members started and
 * ended_ guard the process id: signals and waits apply only between a successful fork and the
 * reaping.
 */
#include "support/program_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <thread>

namespace {

// Setting the descriptor to -1 makes a second call harmless and also tells pump that the stream is
// finished.
void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// Milliseconds left until the deadline, rounded up, never negative.
int milliseconds_left(Deadline deadline) {
  // With 0.4 ms left this gives 1; rounding down would give 0, and poll would return at once with
  // time still left.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// In the child, between fork and exec: the program's own signal handling
// starts from the defaults, not from whatever the test runner inherited.
void prepare_signals(bool ignore_hangup) {
  sigset_t none;
  sigemptyset(&none);
  (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
  // An ignored signal stays ignored across exec, so the defaults have to be restored here, before
  // the program starts.
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    (void)::signal(signal_number, SIG_DFL);
  }
  if (ignore_hangup) {
    (void)::signal(SIGHUP, SIG_IGN);
  }
}

}  // namespace

Deadline deadline_after(std::chrono::milliseconds span) {
  return std::chrono::steady_clock::now() + span;
}

ProgramProcess::ProgramProcess(const std::string& program, const std::string& folder,
                               const std::string& input, const ProcessOptions& options) {
  // Close-on-exec, so that a run started later does not hold this run's
  // pipes open.
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) {
    return;
  }
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    return;
  }
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    for (const int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) {
      ::close(fd);
    }
    return;
  }
  // Made before the fork: the child only calls what is safe there.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& arg : options.args) {
    argv.push_back(const_cast<char*>(arg.c_str()));
  }
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    prepare_signals(options.ignore_hangup);
    if (::chdir(folder.c_str()) != 0) {
      ::_exit(127);
    }
    // This comes after the chdir, so a relative name lands in the run's folder. A failure in any
    // of these steps leaves the child with status 127, which the caller sees as an ordinary exit.
    if (!options.output_file.empty()) {
      const int fd = ::open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || ::dup2(fd, 1) < 0) {
        ::_exit(127);
      }
      ::close(fd);
    }
    // The limit outlives exec and so binds the program itself.
    if (options.file_size_limit > 0) {
      const rlimit limit{options.file_size_limit, options.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::_exit(127);
      }
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The parent has just closed its copies of the child's ends. If it kept a write end open,
  // reading would never reach the end of the stream.
  out_fd_ = out_pipe[0];
  err_fd_ = err_pipe[0];
  if (pid < 0) {
    ::close(in_pipe[1]);
    close_fd(out_fd_);
    close_fd(err_fd_);
    return;
  }
  pid_ = pid;
  // The typed lines fit in the pipe, so this never waits on the program; a
  // program that ended before reading them must not end the test by SIGPIPE.
  (void)::signal(SIGPIPE, SIG_IGN);
  std::size_t written = 0;
  // A write may take only part of the input, so the loop goes on from what was taken. A closed
  // reader shows up as an error here, and the rest is dropped.
  while (written < input.size()) {
    const ssize_t n = ::write(in_pipe[1], input.data() + written, input.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(in_pipe[1]);
}

ProgramProcess::~ProgramProcess() {
  // A child that was already reaped must not be killed: its id may by then belong to another
  // process.
  if (started() && !ended_) {
    (void)::kill(pid_, SIGKILL);
    (void)::waitpid(pid_, &wait_status_, 0);
  }
  close_fd(out_fd_);
  close_fd(err_fd_);
}

bool ProgramProcess::send_signal(int signal_number) const {
  return started() && !ended_ && ::kill(pid_, signal_number) == 0;
}

void ProgramProcess::pump(Deadline deadline, const std::string* stop_at) {
  while (out_fd_ >= 0 || err_fd_ >= 0) {
    // The search covers all output so far, so a text split over two reads is found, and one that
    // arrived earlier returns without waiting.
    if (stop_at != nullptr && out_.find(*stop_at) != std::string::npos) {
      return;
    }
    // poll skips negative descriptors and reports no events for them, so a stream that has closed
    // can keep its place in the array.
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, 2, milliseconds_left(deadline));
    if (ready < 0 && errno == EINTR) {
      continue;
    }
    if (ready <= 0) {
      return;  // the deadline passed
    }
    int* fd_of[2] = {&out_fd_, &err_fd_};
    std::string* into[2] = {&out_, &err_};
    for (std::size_t i = 0; i < 2; ++i) {
      // A hang-up counts as readable: what is left in the pipe is still read, and the read that
      // returns 0 then closes the stream.
      if (*fd_of[i] < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t n = ::read(*fd_of[i], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        close_fd(*fd_of[i]);
      } else {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
}

void ProgramProcess::reap(Deadline deadline) {
  for (;;) {
    // The status is asked for before the clock, so a process that has already ended is reaped even
    // when the deadline has passed.
    const pid_t reaped = ::waitpid(pid_, &wait_status_, WNOHANG);
    if (reaped == pid_ || (reaped < 0 && errno != EINTR)) {
      // When waitpid fails for good, ended_ stays false and no status is claimed.
      ended_ = reaped == pid_;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool ProgramProcess::wait_for_output(const std::string& text, Deadline deadline) {
  pump(deadline, &text);
  return out_.find(text) != std::string::npos;
}

bool ProgramProcess::wait_for_end(Deadline deadline) {
  if (!started()) {
    return false;
  }
  if (ended_) {
    return true;
  }
  // Output is drained before reaping, because a program that fills a pipe would block on its write
  // and never end.
  pump(deadline, nullptr);
  reap(deadline);
  if (!ended_) {
    (void)::kill(pid_, SIGKILL);
    (void)::waitpid(pid_, &wait_status_, 0);
    ended_ = true;
    return false;
  }
  return true;
}

int ProgramProcess::exit_status() const {
  // A process ended by a signal has no exit status, so it gives -1, as does one not yet reaped.
  return ended_ && WIFEXITED(wait_status_) ? WEXITSTATUS(wait_status_) : -1;
}
