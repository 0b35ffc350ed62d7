#pragma once

// The stinfo command line: options parsed, the input loaded once, and the
// outputs asked for written from it. Returns the exit status: 0 when the
// input is sound (or the set is the translation), 1 when problems or
// differences were found, 2 for a usage error or an input that cannot be
// read.

#include <ostream>

namespace stinfo::command {

constexpr int kStatusSound = 0;
constexpr int kStatusProblems = 1;
constexpr int kStatusTrouble = 2;

int run_stinfo(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace stinfo::command
