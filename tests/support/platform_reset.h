#pragma once

// Puts the state of the file layer, the fault seam, the free-space
// override, the folder lock, the signal actions and the process-end hook
// back to that of a new process. For tests and the fuzzer: a file of its
// own, so that the programs, which never call it, link none of what it
// resets for tests alone (the fault plan).
void reset_platform_state();
