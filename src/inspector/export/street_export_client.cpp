// The export of a build with GDAL, as stinfo sees it: plan the export's
// names, find the export helper and make sure it may be trusted (and that
// stinfo runs with no rights its caller lacks), make the private folder
// beside OUT, run the helper once on it and on the input files, passed as
// open descriptors (street_export_protocol.h), in an environment of its
// own (export_helper_environment.h), check what it left, and publish
// that.
//
// Whatever goes wrong with the helper ends the export with a message
// naming it and status 2, never with a signal of stinfo's own; a signal
// sent to stinfo while the helper runs is passed on to it, and stinfo
// ends by that signal once the helper has ended (or been killed after its
// grace) and the private folder is removed.

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "inspector/common/display_text.h"
#include "inspector/export/export_helper_environment.h"
#include "inspector/export/export_helper_location.h"
#include "inspector/export/export_staged_check.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/street_export.h"
#include "inspector/export/street_export_protocol.h"
#include "inspector/publish/output_publication.h"
#include "platform/common/ascii_case.h"
#include "platform/common/error_words.h"
#include "platform/common/output_files.h"
#include "platform/common/path_names.h"
#include "platform/common/unique_fd.h"
#include "platform/process/child_process.h"
#include "platform/process/helper_trust.h"
#include "platform/process/parent_process.h"
#include "platform/publish/folder_entries.h"

namespace stinfo::exports {

namespace {

// The descriptors handed to the helper (the private folder, then the input
// files as stinfo opened them to read them) with the arguments that name
// them: the helper reads the very files stinfo read, never a file found by
// name again, and writes only into the folder stinfo made.
struct PassedInput {
  std::vector<std::string> args;
  std::vector<v2to3::platform::PassedDescriptor> descriptors;
  std::vector<v2to3::platform::UniqueFd> copies;  // the sources of descriptors

  // A copy above the numbers the helper receives, owned here, to be the
  // helper's target; false when none can be made.
  bool pass_as(int source, int target) {
    v2to3::platform::UniqueFd copy(
        source < 0 ? -1
                   : v2to3::platform::duplicate_descriptor(source, kFirstPassedDescriptor + 3));
    if (!copy) {
      return false;
    }
    copies.push_back(std::move(copy));
    descriptors.push_back({copies.back().get(), target});
    return true;
  }

  // The descriptor number in the helper of an input stinfo has open, or
  // "-" when it is not open.
  std::string pass(int source) {
    const int target = kFolderDescriptor + static_cast<int>(descriptors.size());
    return pass_as(source, target) ? std::to_string(target) : "-";
  }
};

void pass_input(const common::StreetContent& content, const std::array<load::OpenedFile, 3>& files,
                PassedInput& input) {
  if (content.format == common::StreetFormat::kOldFile) {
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
  std::vector<std::string> args = {kExportHelperFile,
                                   "--build",
                                   export_helper_version(),
                                   "--parent",
                                   std::to_string(v2to3::platform::this_process()),
                                   "--export",
                                   request.output};
  if (!request.driver.empty()) {
    args.insert(args.end(), {"--format", request.driver});
  }
  if (!request.srs.empty()) {
    args.insert(args.end(), {"--srs", request.srs});
  }
  if (request.names_from_carried_word) {
    args.emplace_back("--names-from-carried-word");
  }
  args.insert(args.end(), input.args.begin(), input.args.end());
  return args;
}

// What went wrong with a run of the helper; empty when it ended as the
// protocol says.
std::string helper_fault(const v2to3::platform::HelperEnd& end) {
  if (!end.started) {
    return "cannot be started: " + v2to3::platform::error_words(end.start_error);
  }
  if (!end.exited) {
    return "crashed (" + v2to3::platform::signal_text(end.signal_number) + ")";
  }
  if (end.exit_status == kHelperOtherBuild) {
    return "is not from this build of stinfo; reinstall stinfo";
  }
  if (end.exit_status != kHelperExported && end.exit_status != kHelperFailed) {
    return "ended with status " + std::to_string(end.exit_status);
  }
  return {};
}

// The check of the helper before it is given any work: empty when it may
// run, else what is wrong with it.
std::string check_helper(const std::string& path) {
  if (v2to3::platform::runs_with_raised_rights()) {
    return "is not run while stinfo runs set-user-ID or set-group-ID";
  }
  switch (v2to3::platform::helper_file_state(path)) {
    case v2to3::platform::HelperFileState::kMissing:
      return "is not installed";
    case v2to3::platform::HelperFileState::kNotRegular:
      return "is not a file";
    case v2to3::platform::HelperFileState::kNotExecutable:
      return "cannot be started: it is not executable";
    case v2to3::platform::HelperFileState::kExecutable:
      break;
  }
  const std::string distrust = helper_distrust(path);
  return distrust.empty() ? distrust : "is not run: " + distrust;
}

// Refuses the export while a file under a shadowed name is there, unless it
// is the very file of its final name (a file system that ignores case).
std::string shadowing_refusal(const ExportPlan& plan) {
  for (const std::string& name : plan.shadowed_names) {
    if (!v2to3::platform::name_exists(name)) {
      continue;
    }
    bool own = false;
    for (const std::string& final_name : plan.final_names()) {
      own =
          own || (v2to3::platform::ascii_lower(final_name) == v2to3::platform::ascii_lower(name) &&
                  v2to3::platform::lead_to_one_file(name, final_name));
    }
    if (!own) {
      return common::display_name(v2to3::platform::last_component(name)) +
             " beside it would be read in place of the export's own part; rename or remove it "
             "(--overwrite leaves it alone)";
    }
  }
  return {};
}

// The helper's words of a failed write on its standard output: the errno
// value, 0 when there are none, and GDAL's text.
int failed_write(const std::string& output, std::string& gdal_text) {
  int error = 0;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    end = end == std::string::npos ? output.size() : end;
    const std::string line = output.substr(start, end - start);
    const std::string write_word = std::string(kHelperFailedWrite) + " ";
    const std::string gdal_word = std::string(kHelperGdalSays) + " ";
    if (line.starts_with(write_word)) {
      error = static_cast<int>(std::strtol(line.c_str() + write_word.size(), nullptr, 10));
    } else if (line.starts_with(gdal_word)) {
      gdal_text = line.substr(gdal_word.size());
    }
    start = end + 1;
  }
  return error;
}

// Readers take GeoJSON without a coordinate system as WGS 84 degrees.
void note_geojson_without_srs(const ExportPlan& plan, const ExportRequest& request,
                              std::ostream& err) {
  if (request.srs.empty() && v2to3::platform::ascii_lower(plan.driver) == "geojson") {
    err << "stinfo: " << common::display_name(request.output)
        << ": note: programs that read GeoJSON take coordinates without a coordinate system as "
           "WGS 84 degrees, which map units are not; give one with --srs, or export to a "
           "GeoPackage (.gpkg), which keeps map units as they are\n";
  }
}

}  // namespace

std::string export_help_note() {
  return installed_helper().empty() ? std::string(" (needs the export helper ") +
                                          kExportHelperFile + ", which is not installed)"
                                    : std::string();
}

bool export_streets(const common::StreetContent& content,
                    const std::array<load::OpenedFile, 3>& files, const ExportRequest& request,
                    std::ostream& err) {
  const std::string prefix = "stinfo: " + common::display_name(request.output) + ": ";
  const ExportPlan plan = plan_export(request.output, request.driver);
  if (!plan.refusal.empty()) {
    err << prefix << plan.refusal << '\n';
    return false;
  }
  const std::string path = installed_helper();
  if (path.empty()) {
    const std::vector<std::string> looked = helper_candidates();
    err << prefix << "export needs the export helper " << kExportHelperFile
        << ", which is not installed";
    if (looked.size() == 2) {
      err << " (looked for " << common::display_name(looked[0]) << " and "
          << common::display_name(looked[1]) << ")";
    }
    err << '\n';
    return false;
  }
  std::string fault = check_helper(path);
  if (!fault.empty()) {
    err << prefix << "the export helper " << common::display_name(path) << " " << fault << "\n";
    return false;
  }
  if (const std::string shadowing = shadowing_refusal(plan); !shadowing.empty()) {
    err << prefix << shadowing << '\n';
    return false;
  }
  std::vector<v2to3::platform::FileIdentity> inputs;
  for (const load::OpenedFile& file : files) {
    if (const auto identity =
            file.fd < 0 ? std::nullopt : v2to3::platform::identity_of_descriptor(file.fd)) {
      inputs.push_back(*identity);
    }
  }
  publish::OutputPublication publication({"the export", request.overwrite, inputs}, err);
  if (!publication.begin(plan.final_names())) {
    return false;
  }
  PassedInput input;
  if (!input.pass_as(publication.private_folder_descriptor(), kFolderDescriptor)) {
    publication.report_failure(request.output, errno);
    return false;
  }
  pass_input(content, files, input);
  // The helper writes its own messages on the same standard error.
  err.flush();
  const v2to3::platform::HelperCommand command{
      export_args(request, input), helper_environment(v2to3::platform::environment_entries())};
  const v2to3::platform::HelperEnd end = run_helper(path, command, input.descriptors, true);
  fault = helper_fault(end);
  if (fault.empty() && end.exit_status == kHelperFailed) {
    std::string gdal_text;
    if (const int error = failed_write(end.output, gdal_text); error != 0) {
      publication.report_failure(request.output, error);
    }
    if (!gdal_text.empty()) {
      err << "stinfo: GDAL says: " << gdal_text << '\n';
    }
    return false;
  }
  StagedCheck check;
  if (fault.empty()) {
    // What the helper left, the publication's journal aside.
    std::vector<v2to3::platform::FolderEntry> entries;
    const int error = list_folder_entries(publication.private_folder_descriptor(), entries);
    const std::vector<std::string> staged_names = publication.staged_entries();
    std::erase_if(entries, [&staged_names](const v2to3::platform::FolderEntry& e) {
      return std::find(staged_names.begin(), staged_names.end(), e.name) == staged_names.end();
    });
    check = check_staged(plan, !request.srs.empty(), entries);
    fault = error != 0 ? "left a folder that cannot be read: " + v2to3::platform::error_words(error)
                       : check.fault;
  }
  if (!fault.empty()) {
    err << prefix << "the export helper " << common::display_name(path) << " " << fault << "\n";
    return false;
  }
  std::vector<std::string> staged;
  for (const std::string& name : check.written) {
    staged.push_back(publication.staged_path(name));
  }
  if (!publication.publish(staged)) {
    return false;
  }
  note_geojson_without_srs(plan, request, err);
  return true;
}

}  // namespace stinfo::exports
