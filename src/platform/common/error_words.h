#pragma once

// What a failed system call's errno value says, in the words of the
// inspector's messages: lower case, no full stop ("permission denied",
// "the disk is full"), the system's own text where no words of ours fit.
// A missing name (ENOENT) means what was looked for (a file to read, the
// folder of an output), so the caller says that in missing ("no such
// file"); without it, the system's text.
//
// The only words of errno values in the programs: every message that names
// a system error takes them from here.

#include <string>

namespace v2to3::platform {

std::string error_words(int error, const char* missing = nullptr);

}  // namespace v2to3::platform
