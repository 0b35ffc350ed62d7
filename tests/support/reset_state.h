#pragma once

// Puts the process-wide state of the conversion code back to what a new
// process starts with, so that one process can run many conversions: the
// tests and the fuzzer. Each folder of the code resets its own state beside
// the definitions (CI checks that every process-wide variable is named in
// its folder's reset). The process end then throws ProcessEnd instead of
// leaving, so the caller sees the status and goes on.

#include "platform/common/process_end.h"
#include "reader/street_tables.h"
#include "run/run_names.h"
#include "support/platform_reset.h"
#include "writers/segment_file_writer.h"

// What the process end throws in place of std::exit.
struct ProcessEnd {
  int status;
};

[[noreturn]] inline void throw_process_end(int status) {
  throw ProcessEnd{status};
}

inline void reset_conversion_state() {
  reset_platform_state();
  v2to3::run::reset_run_state();
  v2to3::reader::reset_reader_state();
  v2to3::writers::reset_writers_state();
  v2to3::platform::set_process_end_hook(throw_process_end);
}
