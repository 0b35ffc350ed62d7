#pragma once

// The staging file holds the address area of the old street file while the
// new files are written. It is named without drive or folder, so it lives in
// the current directory, and it is deleted at every end of a run.
inline constexpr const char* kStagingFileName = "v2to3.tmp";
