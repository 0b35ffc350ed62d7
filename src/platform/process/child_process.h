#pragma once

// A helper program run to its end, as stinfo runs its export helper: found
// beside this program's own executable, started with posix_spawn with the
// environment its caller chose (never this process's as it stands), handed
// open files at fixed descriptor numbers, and waited for.
//
// While the helper runs, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE sent
// to this process are passed on to it by the output clean-up
// (private_folder.h), which waits for the helper to end, since the helper
// owns what must be removed, and then ends this process by the same
// signal. A signal ignored here stays ignored, and the helper inherits
// that.

#include <string>
#include <vector>

#include "platform/common/unique_fd.h"

namespace v2to3::platform {

// The folder of the running executable, as the kernel names it
// (/proc/self/exe, links resolved); empty when the kernel does not say.
std::string executable_folder();

enum class HelperFileState { kExecutable, kMissing, kNotRegular, kNotExecutable };

HelperFileState helper_file_state(const std::string& path);

// An open file handed to the helper as descriptor number target (3 or
// more); source stays open in this process.
struct PassedDescriptor {
  int source;
  int target;
};

struct HelperEnd {
  bool started = false;
  int start_error = 0;  // errno of a failed start
  bool exited = false;  // else ended by signal_number
  int exit_status = 0;
  int signal_number = 0;
  std::string output;  // standard output, when asked to capture it
};

// This process's environment, its "NAME=value" entries in order.
std::vector<std::string> environment_entries();

// What a helper is started with: its arguments (args[0] is the program's
// name as it sees it) and its whole environment, "NAME=value" entries.
struct HelperCommand {
  std::vector<std::string> args;
  std::vector<std::string> environment;
};

// Runs path as command says; standard input is /dev/null, standard error
// is this process's, standard output is captured into the result when
// capture_output, else shared. folders_parent, when not empty, is the
// folder where the helper makes its private folders (private_folder.h):
// should it end by a signal, those it left there are removed before it is
// reaped.
HelperEnd run_helper(const std::string& path, const HelperCommand& command,
                     const std::vector<PassedDescriptor>& passed, bool capture_output,
                     const std::string& folders_parent = {});

// The text of a signal's number ("Segmentation fault"), for messages.
std::string signal_text(int signal_number);

// A close-on-exec copy of fd numbered lowest or above, so that placing
// copies at fixed low numbers in a child never overwrites a source that is
// still to be placed; -1 with errno when it cannot be made.
int duplicate_descriptor(int fd, int lowest);

}  // namespace v2to3::platform
