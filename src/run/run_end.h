#pragma once

namespace v2to3::run {

// The staging file and the one end of a run.
//
// The staging file holds the address area of the old street file while the
// new files are written. It is named without drive or folder, so it lives
// in the current directory, and every end of a run deletes it: a complete
// conversion, an early end of the dialogue, a refused input file and the
// fatal report all end through end_run.
//
// From the first moment a run deletes or creates the staging file until
// the process ends, it holds the folder (platform/common/folder_lock.h), so runs
// in one folder follow one another; a run that has to wait says so once.
// While it holds the folder, an interrupt deletes the staging file before
// the process ends (platform/common/interrupt_cleanup.h).
// docs/design/translator.md has the rules and their reasons.

inline constexpr const char* kStagingFileName = "v2to3.tmp";

// Takes the folder for this run, once; waits for another holder to end.
void take_staging_folder();

// Takes the folder, then deletes the staging file; an absent one is no
// error. A delete that fails is tried once more, so that a staging file,
// which can be as large as the old file, does not outlive the run.
void remove_staging_file();

// Deletes the staging file, then ends the process with the status.
[[noreturn]] void end_run(int status);

// Prints the run's last text, then ends it as end_run does. The folder is
// taken first, so that a line saying the run waits for it comes before the
// last text, never after it.
[[noreturn]] void end_run_saying(const char* last_text, int status);

// Forgets that the folder was taken (the platform state gives the lock up).
void reset_run_end();

}  // namespace v2to3::run
