#pragma once

// Starts the built translator without waiting for it, for tests that act on
// a run while it works: several runs at once, a signal during the staging
// copy. Like run_program, it runs in a given folder with the typed lines on
// standard input (written, then closed) and captures both output streams.
//
// Every wait is bounded by a deadline, so a run that hangs fails its test
// instead of stopping the suite; a process still running when its
// ProgramProcess is destroyed is killed and reaped.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadline_after(std::chrono::milliseconds span);

struct ProcessOptions {
  // Starts the program with SIGHUP ignored, as nohup does. Otherwise SIGINT,
  // SIGTERM, SIGHUP, SIGQUIT and SIGPIPE start with their default actions,
  // whatever the test runner was started with.
  bool ignore_hangup = false;
  // The command line after the program's name.
  std::vector<std::string> args{};
  // A file size limit in bytes (RLIMIT_FSIZE, as ulimit -f sets it); 0: none.
  std::uint64_t file_size_limit = 0;
  // Standard output into this file (created or emptied) instead of a pipe.
  std::string output_file{};
};

class ProgramProcess {
 public:
  ProgramProcess(const std::string& program, const std::string& folder, const std::string& input,
                 const ProcessOptions& options = {});
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Sends a signal to the running process; false when it cannot be sent.
  bool send_signal(int signal_number) const;

  // Reads output until standard output holds text; false when the process
  // closed it first or the deadline passed.
  bool wait_for_output(const std::string& text, Deadline deadline);

  // Reads all output and reaps the process. False when the deadline passed
  // first: the process is then killed, and wait_status() is that of the kill.
  bool wait_for_end(Deadline deadline);

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  bool ended() const { return ended_; }
  // As waitpid reports it; valid once ended().
  int wait_status() const { return wait_status_; }
  // The exit status; -1 when the process did not exit normally.
  int exit_status() const;

 private:
  // Reads what arrives until the deadline, until both streams are closed, or
  // (with stop_at) until standard output holds that text.
  void pump(Deadline deadline, const std::string* stop_at);
  void reap(Deadline deadline);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  bool ended_ = false;
  int wait_status_ = 0;
};
