#pragma once

// Root reads every file, so a test of a file its program may not read runs
// the program as user nobody when the tests run as root. The source and
// build trees may lie where nobody cannot reach them (a clone in a private
// folder), so such a test runs a copy of its program from a scratch folder
// of its own that every user can reach.

#include <string>

#include "support/program_process.h"
#include "support/scratch_dir.h"

// Options that run the child as user nobody when the tests run as root, and
// as the runner otherwise. Fails the test when there is no user nobody.
ProcessOptions as_nobody_when_root();

// Copies the file into the folder as a program every user may run, opens
// the folder to every user (mkdtemp makes it its owner's alone), and
// returns the copy's path. As root, fails the test when a folder above it
// is closed to other users, as a private TMPDIR would be.
std::string copy_open_to_all(const std::string& program, const ScratchDir& folder);
