#pragma once

namespace v2to3::control {

// The translator's dialogue and the order of the conversion.
//
// Shows the banner, asks once for the old street file and once for the base
// name of the new file set, then reads the old file and writes the segment,
// address and street-name files, each phase announced by a progress line.
// Early ends (an empty name, a missing input, a refused name) end the
// process directly; the phases end it themselves on a file error.

// Runs one conversion: the dialogue, then the phases. Every end, a complete
// conversion included, ends the process with its status.
int run_conversion();

// The phases of a conversion whose names are set: reading, the three new
// files, and the end, "Complete." with status 0 or "Incomplete: ..." with
// status 1 when the address file lacks records the old file holds.
[[noreturn]] void run_phases();

// Cuts a typed name before the first "." of its last path component
// (after its last "/", or "\" too on Windows: platform/common/path_separator.h):
// "chicago.old" and "./chicago.old" keep "chicago" and "./chicago",
// "maps.v2/chicago" stays whole.
void cut_before_extension(char* name);

// True when path names a file that can be opened for reading. Only a
// regular file counts: a directory, a device or a FIFO does not.
bool file_exists(const char* path);

}  // namespace v2to3::control
