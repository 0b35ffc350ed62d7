#pragma once

// The staging file and the one end of a run.
//
// The staging file holds the address area of the old street file while the
// new files are written. It is named without drive or folder, so it lives
// in the current directory, and every end of a run deletes it: a complete
// conversion, an early end of the dialogue, a refused input file and the
// fatal report all end through end_run.

inline constexpr const char* kStagingFileName = "v2to3.tmp";

// Deletes the staging file; an absent one is no error.
void remove_staging_file();

// Deletes the staging file, then ends the process with the status.
[[noreturn]] void end_run(int status);
