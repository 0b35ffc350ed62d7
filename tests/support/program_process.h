#pragma once

// The one way the tests start a built program: in a given folder, with its
// arguments, the typed lines on standard input (written, then closed), both
// output streams captured. ProgramProcess does not wait for the program, for
// tests that act on a run while it works (several runs at once, a signal
// during the staging copy, a reader that goes away); run_program and
// run_program_args (run_program.h) start one and wait for its end.
//
// Every wait is bounded by a deadline, so a run that hangs fails its test
// instead of stopping the suite; a process still running at its deadline,
// or when its ProgramProcess is destroyed, is killed and reaped.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadline_after(std::chrono::milliseconds span);

struct ProcessOptions {
  // After the program's own name. (Given an initializer, so that a
  // designated initializer may leave it out without a warning.)
  std::vector<std::string> args = {};
  // Starts the program with SIGHUP ignored, as nohup does. Otherwise SIGINT,
  // SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and SIGXFSZ start with their default
  // actions, whatever the test runner was started with.
  bool ignore_hangup = false;
  // The file size limit (ulimit -f) of the child, in bytes; negative leaves
  // the runner's.
  long long file_size_limit = -1;
  // Runs the child as this user and group (the test runner must be root);
  // negative keeps the runner's.
  int user_id = -1;
  int group_id = -1;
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

  // False when the pipes or the fork failed; nothing runs then.
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Sends a signal to the running process; false when it cannot be sent.
  bool send_signal(int signal_number) const;

  // Reads output until standard output holds text; false when the process
  // closed it first or the deadline passed.
  bool wait_for_output(const std::string& text, Deadline deadline);

  // Reads what output has arrived, without waiting for more.
  void read_available();

  // Closes this end of the program's standard output, as a reader of its
  // output that goes away; what it writes next meets a closed pipe.
  void close_output();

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
  // The signal that ended the process; 0 when it exited.
  int end_signal() const;
  // The largest resident size the process reached, in KiB, as wait4 reports
  // it; valid once ended(). Linux counts the forked copy of the test process
  // before the exec in it, so this is a bound from above, not the program's
  // own peak.
  long peak_resident_kib() const { return peak_resident_kib_; }

 private:
  // Reads what arrives until the deadline, until both streams are closed, or
  // (with stop_at) until standard output holds that text.
  void pump(Deadline deadline, const std::string* stop_at);
  void reap(Deadline deadline);
  void kill_and_reap();

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::string out_;
  std::string err_;
  bool ended_ = false;
  int wait_status_ = 0;
  long peak_resident_kib_ = 0;
};
