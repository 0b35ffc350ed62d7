#pragma once

// Runs a built program to its end as a user would: in a given folder, with
// the typed lines on standard input, capturing both output streams. A thin
// layer over ProgramProcess (program_process.h), the one way the tests
// start a program; a run still going at its time limit is killed.

#include <chrono>
#include <string>
#include <vector>

#include "support/program_process.h"

// Far above what any run of the tests needs; it only stops a hang.
inline constexpr std::chrono::milliseconds kProgramTimeLimit{60000};

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;             // exit status; -1 when the program did not exit normally
  int end_signal = 0;          // the signal that ended it; 0 when it exited
  bool timed_out = false;      // killed at the time limit
  bool started = false;        // false when the pipes or the fork failed
  long peak_resident_kib = 0;  // ProgramProcess::peak_resident_kib()
};

// The translator, which asks for its names and must ignore arguments: it is
// given some on purpose.
ProgramRun run_program(const std::string& program, const std::string& folder,
                       const std::string& input);

// The same with the given arguments, for programs driven by their command
// line, like stinfo; standard input holds input, nothing by default.
ProgramRun run_program_args(const std::string& program, const std::string& folder,
                            const std::vector<std::string>& args, const std::string& input = "",
                            std::chrono::milliseconds time_limit = kProgramTimeLimit);

// The same with every option of ProgramProcess.
ProgramRun run_program_with(const std::string& program, const std::string& folder,
                            const std::string& input, const ProcessOptions& options,
                            std::chrono::milliseconds time_limit = kProgramTimeLimit);
