#pragma once

// The translator's dialogue and the order of the conversion.
//
// Shows the banner, asks once for the old street file and once for the base
// name of the new file set, then reads the old file and writes the segment,
// address and street-name files, each phase announced by a progress line.
// Early ends (an empty name, a missing input, a refused name) end the
// process directly; the phases end it themselves on a file error.

// Runs one conversion; answers the exit status, 0, after a complete one.
int run_conversion();

// True when path names a file that can be opened for reading. Only a
// regular file counts: a directory, a device or a FIFO does not.
bool file_exists(const char* path);
