#pragma once

// The one point where the process ends before the conversion is through.
//
// Open files are flushed and closed and standard output is flushed, as an
// ordinary end of the process does. The test build throws ProcessEnd
// instead of leaving, so tests and the fuzzer can run many conversions in
// one process.

[[noreturn]] void end_process(int status);

#ifdef V2TO3_TEST_BUILD
struct ProcessEnd {
  int status;
};

// Puts the state of the file layer, the fault plan and the free-space
// override back to that of a new process.
void reset_platform_state();
#endif
