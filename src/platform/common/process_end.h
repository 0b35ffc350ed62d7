#pragma once

namespace v2to3::platform {

// The one point where the process ends before the conversion is through.
//
// Open files are flushed and closed and standard output is flushed, as an
// ordinary end of the process does; then the process ends through the
// process-end hook. The programs leave it unset, which is std::exit; tests
// and the fuzzer set one that throws, so that one process can run many
// conversions.

[[noreturn]] void end_process(int status);

// Called by end_process with the status in place of std::exit; it must not
// return (it throws). nullptr puts std::exit back.
using ProcessEndHook = void (*)(int status);
void set_process_end_hook(ProcessEndHook hook);

// Puts std::exit back, as in a new process.
void reset_process_end_hook();

}  // namespace v2to3::platform
