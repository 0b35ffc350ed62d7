#pragma once

// Whether a helper program may be trusted to run as the user running this
// one, in the manner of OpenSSH's StrictModes and sudo: the program and
// every folder above it, up to and including the installation's prefix,
// belong to root or to this user, and nobody else may write to any of
// them. A folder owned by root with the sticky bit (such as /tmp) is
// excepted from the write rule, since there nobody may remove or replace
// another's entries.
//
// A program running set-user-ID or set-group-ID starts no helper at all:
// the helper would run with the raised rights while everything else about
// it (its environment, its arguments, the files it is handed) is the
// invoking user's choice.

#include <string>

namespace v2to3::platform {

struct HelperTrust {
  bool trusted = true;
  std::string path;            // of the file or folder that fails, when not trusted
  bool foreign_owner = false;  // else others may write to it
  int error = 0;               // of a look-up that failed: then nothing was judged
};

// program lies at or below top (both as the same kind of path: absolute,
// or relative to one folder); a link on the way belongs to root or this
// user too, and is then followed as the system would; where it leads,
// the program and every folder above it up to the root are judged alike.
HelperTrust helper_trust(const std::string& program, const std::string& top);

// Whether this process runs with rights its invoker does not have: set-user-ID
// or set-group-ID, or raised by file capabilities, as the kernel tells the
// dynamic loader (AT_SECURE).
bool runs_with_raised_rights();

}  // namespace v2to3::platform
