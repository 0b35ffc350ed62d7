#pragma once

// Where stinfo finds its export helper, and whether it may run it.
//
// The helper is looked for beside the real executable (the build tree)
// and in the helper folder of the installation, given at build time
// relative to the install prefix (libexec/v2to3); the prefix is the
// executable's folder less the install's bin folder. Never in a folder
// named by the environment or the current directory, so that nothing
// outside the installation decides what runs. A helper found is run only
// when it and every folder above it up to the prefix pass helper_trust
// (platform/process/helper_trust.h): theirs are root's or this user's, and nobody
// else may write to them.

#include <string>
#include <vector>

namespace stinfo::exports {

// The places looked in, beside the executable first; none when the kernel
// does not name the executable.
std::vector<std::string> helper_candidates();

// The first candidate present; empty when none is.
std::string installed_helper();

// Why the helper at path may not be run, in words that end a sentence
// "the export helper PATH is not run: ..."; empty when it may.
std::string helper_distrust(const std::string& path);

}  // namespace stinfo::exports
