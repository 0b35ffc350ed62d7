#pragma once

// Runs the built translator as a user would: in a given folder, with the
// typed lines on standard input, capturing both output streams.

#include <string>
#include <vector>

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;  // exit status; -1 when the program did not exit normally
};

ProgramRun run_program(const std::string& program, const std::string& folder,
                       const std::string& input);

// The same with the given arguments, for programs driven by their command
// line, like stinfo; standard input holds input, nothing by default.
ProgramRun run_program_args(const std::string& program, const std::string& folder,
                            const std::vector<std::string>& args, const std::string& input = "");
