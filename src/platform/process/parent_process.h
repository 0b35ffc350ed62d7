#pragma once

namespace v2to3::platform {

// A helper program's tie to the process that started it: it ends when
// that process ends, so that an orphan never goes on with its work.

// Asks the kernel to kill this process (SIGKILL) when its parent ends.
// Called first thing; a parent that ended before the call is seen by
// parent_is() instead.
void end_with_parent();

// Whether this process's parent is the process numbered pid.
bool parent_is(long pid);

// This process's number, for a helper to check its parent against.
long this_process();

}  // namespace v2to3::platform
