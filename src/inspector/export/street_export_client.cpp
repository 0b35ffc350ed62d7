// The export of a build with GDAL, as stinfo sees it: find the export
// helper, check that it is of this build, and run it on the input files,
// passed as open descriptors (street_export_protocol.h).
//
// The helper is looked for beside the executable (the build tree) and
// where cmake --install puts it, relative to the executable's own
// location; never in a folder named by the environment or the current
// directory, so that nothing outside the installation decides what runs.
// Whatever goes wrong with the helper ends the export with a message
// naming it and status 2, never with a signal of stinfo's own; a signal
// sent to stinfo while the helper runs is passed on to it, and stinfo
// ends by that signal once the helper has cleaned up and ended.

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "inspector/common/display_text.h"
#include "inspector/publish/output_publication.h"
#include "inspector/export/street_export.h"
#include "inspector/export/street_export_protocol.h"
#include "platform/child_process.h"

#ifndef V2TO3_EXPORT_HELPER_DIR
#error "V2TO3_EXPORT_HELPER_DIR names the helper's folder relative to the executable's"
#endif

namespace {

std::vector<std::string> helper_candidates() {
  const std::string folder = executable_folder();
  if (folder.empty()) {
    return {};
  }
  const std::filesystem::path here(folder);
  return {(here / kExportHelperFile).string(),
          (here / V2TO3_EXPORT_HELPER_DIR / kExportHelperFile).lexically_normal().string()};
}

// The first candidate present; empty when none is.
std::string installed_helper() {
  for (const std::string& path : helper_candidates()) {
    if (helper_file_state(path) != HelperFileState::kMissing) {
      return path;
    }
  }
  return {};
}

// The input files, as stinfo opened them to read them, passed at fixed
// numbers, with the arguments that name them: the helper reads the very
// files stinfo read, never a file found by name again.
struct PassedInput {
  std::vector<std::string> args;
  std::vector<PassedDescriptor> descriptors;

  PassedInput() = default;
  PassedInput(const PassedInput&) = delete;
  PassedInput& operator=(const PassedInput&) = delete;
  ~PassedInput() {
    for (const PassedDescriptor& d : descriptors) {
      close_descriptor(d.source);
    }
  }

  // The descriptor number in the helper of a file stinfo has open (fd),
  // or "-" when it is not open.
  std::string pass(int source) {
    // A copy above the numbers the helper receives, owned here.
    const int fd = source < 0 ? -1 : duplicate_descriptor(source, kFirstPassedDescriptor + 3);
    if (fd < 0) {
      return "-";
    }
    const int target = kFirstPassedDescriptor + static_cast<int>(descriptors.size());
    descriptors.push_back({fd, target});
    return std::to_string(target);
  }
};

void pass_input(const StreetContent& content, const std::array<OpenedFile, 3>& files,
                PassedInput& input) {
  if (content.format == StreetFormat::kOldFile) {
    input.args = {"--old", content.name, input.pass(files[0].fd)};
    return;
  }
  input.args = {"--set", content.name};
  for (std::size_t m = 0; m < 3; ++m) {
    const std::string fd = input.pass(files[m].fd);
    input.args.insert(input.args.end(), {"--member", content.set_files[m], fd});
  }
}

std::vector<std::string> export_args(const ExportRequest& request, const PassedInput& input) {
  std::vector<std::string> args = {kExportHelperFile, "--export", request.output};
  if (!request.driver.empty()) {
    args.insert(args.end(), {"--format", request.driver});
  }
  if (!request.srs.empty()) {
    args.insert(args.end(), {"--srs", request.srs});
  }
  if (request.overwrite) {
    args.emplace_back("--overwrite");
  }
  args.insert(args.end(), input.args.begin(), input.args.end());
  return args;
}

// What went wrong with a run of the helper; empty when it ended as the
// protocol says.
std::string helper_fault(const HelperEnd& end) {
  if (!end.started) {
    return "cannot be started: " + error_text(end.start_error);
  }
  if (!end.exited) {
    return "crashed (" + signal_text(end.signal_number) + ")";
  }
  if (end.exit_status != kHelperExported && end.exit_status != kHelperFailed) {
    return "ended with status " + std::to_string(end.exit_status);
  }
  return {};
}

// The check of the helper before it is given any work: empty when it can
// run and is of this build, else what is wrong with it.
std::string check_helper(const std::string& path) {
  switch (helper_file_state(path)) {
    case HelperFileState::kMissing:
      return "is not installed";
    case HelperFileState::kNotRegular:
      return "is not a file";
    case HelperFileState::kNotExecutable:
      return "cannot be started: it is not executable";
    case HelperFileState::kExecutable:
      break;
  }
  const HelperEnd end = run_helper(path, {kExportHelperFile, "--version"}, {}, true);
  std::string fault = helper_fault(end);
  if (fault.empty() &&
      (end.exit_status != kHelperExported || end.output != export_helper_version() + "\n")) {
    fault = "is not from this build of stinfo; reinstall stinfo";
  }
  return fault;
}

}  // namespace

std::string export_help_note() {
  return installed_helper().empty() ? std::string(" (needs the export helper ") +
                                          kExportHelperFile + ", which is not installed)"
                                    : std::string();
}

bool export_streets(const StreetContent& content, const std::array<OpenedFile, 3>& files,
                    const ExportRequest& request, std::ostream& err) {
  const std::string prefix = "stinfo: " + display_name(request.output) + ": ";
  const std::string path = installed_helper();
  if (path.empty()) {
    const std::vector<std::string> looked = helper_candidates();
    err << prefix << "export needs the export helper " << kExportHelperFile
        << ", which is not installed";
    if (looked.size() == 2) {
      err << " (looked for " << display_name(looked[0]) << " and " << display_name(looked[1])
          << ")";
    }
    err << '\n';
    return false;
  }
  std::string fault = check_helper(path);
  if (fault.empty()) {
    PassedInput input;
    pass_input(content, files, input);
    // The helper writes its own message on the same standard error.
    err.flush();
    // Its standard output is kept from stinfo's; a private folder that a
    // crash leaves in OUT's folder is removed.
    const HelperEnd end = run_helper(path, export_args(request, input), input.descriptors, true,
                                     output_folder(request.output));
    fault = helper_fault(end);
    if (fault.empty()) {
      return end.exit_status == kHelperExported;
    }
  }
  err << prefix << "the export helper " << display_name(path) << " " << fault << "\n";
  return false;
}
