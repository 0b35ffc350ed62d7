/*
 * Runs the GDAL export in a process of its own, started by stinfo. The input arrives as names
 * paired with numbers of already open descriptors, from which the content is decoded again and
 * handed to export_through_gdal. The identities of the files read are collected on the way, so
 * that the export can refuse to replace its own input. The caller learns the outcome from the
 * returned status, and the reason from err.
 */
#include "inspector/street_export_helper.h"

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include "inspector/old_file_loader.h"
#include "inspector/set_loader.h"
#include "inspector/street_export.h"
#include "inspector/street_export_gdal.h"
#include "inspector/street_export_protocol.h"
#include "platform/child_process.h"
#include "platform/output_files.h"

namespace {

struct PassedFile {
  std::string name;
  std::string fd;  // "-": stinfo could not open it
};

// The two lists are flat: old_file is a name and its descriptor, members is three such pairs in a
// row.
struct HelperOptions {
  ExportRequest request;
  std::vector<std::string> old_file;  // NAME FD
  std::string set_base;
  std::vector<std::string> members;  // FILE FD, three times
};

// Accepts only a whole number from kFirstPassedDescriptor up. "7x" fails because stoi uses one of
// its two characters; "-" and numbers too large for int make stoi throw, which also gives none.
std::optional<int> descriptor_number(const std::string& text) {
  try {
    std::size_t used = 0;
    const int fd = std::stoi(text, &used);
    if (used == text.size() && fd >= kFirstPassedDescriptor) {
      return fd;
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// The bytes of a passed file; none, with the reason, when it cannot be
// read. Adds the file's identity to inputs.
std::optional<std::vector<unsigned char>> passed_bytes(const PassedFile& file,
                                                       std::vector<FileIdentity>& inputs,
                                                       std::string& reason) {
  const std::optional<int> fd = descriptor_number(file.fd);
  std::vector<unsigned char> bytes;
  if (!fd) {
    reason = "cannot open: no such file or no permission";
    return std::nullopt;
  }
  // Taken before reading, so a file whose read then fails is still among the inputs.
  if (const std::optional<FileIdentity> identity = identity_of_descriptor(*fd)) {
    inputs.push_back(*identity);
  }
  const int error = read_descriptor(*fd, bytes);
  // Bytes read before the error are dropped; a partial file is never decoded.
  if (error != 0) {
    reason = "cannot read: " + error_text(error);
    return std::nullopt;
  }
  return bytes;
}

// The content, loaded from what stinfo passed by the same loaders stinfo
// used; none, after a message, when the input cannot be read at all.
// inputs receives the identities of the files read.
std::optional<StreetContent> load_passed_input(const HelperOptions& o,
                                               std::vector<FileIdentity>& inputs,
                                               std::ostream& err) {
  // An unreadable old file ends the run here, whereas an unreadable member of a set is passed on
  // with its reason for load_street_set to record as a problem.
  if (!o.old_file.empty()) {
    std::string reason;
    const auto bytes = passed_bytes({o.old_file[0], o.old_file[1]}, inputs, reason);
    if (!bytes) {
      err << "stinfo: " << o.old_file[0] << ": " << reason << '\n';
      return std::nullopt;
    }
    return load_old_street_file(*bytes, o.old_file[0]);
  }
  SetMember members[3];
  for (std::size_t m = 0; m < 3; ++m) {
    // Pair m sits at 2m and 2m + 1, so the second member takes strings 2 and 3. The order of the
    // --member options becomes the order of the array.
    members[m].file = o.members[2 * m];
    members[m].bytes =
        passed_bytes({o.members[2 * m], o.members[2 * m + 1]}, inputs, members[m].unreadable);
  }
  return load_street_set(o.set_base, members);
}

}  // namespace

int run_export_helper(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app("The export helper of stinfo; stinfo runs it for --export.", kExportHelperFile);
  HelperOptions o;
  bool version = false;
  app.add_flag("--version", version);
  app.add_option("--export", o.request.output);
  app.add_option("--format", o.request.driver);
  app.add_option("--srs", o.request.srs);
  app.add_flag("--overwrite", o.request.overwrite);
  auto* old_file = app.add_option("--old", o.old_file)->expected(2);
  auto* set_base = app.add_option("--set", o.set_base);
  // Repeated --member options add up in one list: three of them give six strings.
  app.add_option("--member", o.members)
      ->expected(2)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  old_file->excludes(set_base);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    err << kExportHelperFile << ": " << e.what() << '\n';
    return kHelperFailed;
  }
  // Answered before the check below, because a version request carries no input or output.
  if (version) {
    out << export_helper_version() << '\n';
    // Flushing first makes a version text that could not be written count as a failure.
    return out.flush() ? kHelperExported : kHelperFailed;
  }
  // Six strings are three complete pairs; load_passed_input indexes the list without checking its
  // size again.
  if (o.request.output.empty() || (o.old_file.empty() && o.members.size() != 6)) {
    err << kExportHelperFile << ": stinfo runs this program for --export; it is not run by hand\n";
    return kHelperFailed;
  }
  std::vector<FileIdentity> inputs;
  const std::optional<StreetContent> content = load_passed_input(o, inputs, err);
  // load_passed_input has already written the message.
  if (!content) {
    return kHelperFailed;
  }
  return export_through_gdal(*content, o.request, inputs, out, err) ? kHelperExported
                                                                    : kHelperFailed;
}
