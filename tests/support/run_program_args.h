#pragma once

// Runs a built program with the given arguments in a given folder, with
// nothing on standard input, capturing both output streams; for programs
// driven by their command line, like stinfo.

#include <string>
#include <vector>

#include "support/run_program.h"

ProgramRun run_program_args(const std::string& program, const std::string& folder,
                            const std::vector<std::string>& args);
