/*
 * Works out the paths where the export helper may lie, picks the first one present and puts into
 * words why a helper may not be run. The search and the judgement both start from the running
 * executable's folder and derive the install prefix from it in the same way, so the two must go on
 * sharing prefix_of.
 */
#include "inspector/export/export_helper_location.h"

#include "inspector/common/display_text.h"
#include "inspector/export/name_pieces.h"
#include "inspector/export/street_export_protocol.h"
#include "platform/common/error_words.h"
#include "platform/common/path_names.h"
#include "platform/process/child_process.h"
#include "platform/process/helper_trust.h"

namespace stinfo::exports {

#ifndef V2TO3_EXPORT_HELPER_DIR
#error "V2TO3_EXPORT_HELPER_DIR names the helper's folder relative to the install prefix"
#endif
#ifndef V2TO3_INSTALL_BINDIR
#error "V2TO3_INSTALL_BINDIR names the programs' folder relative to the install prefix"
#endif

namespace {

// The install prefix of the executable in folder: folder less the bin
// folder, or folder itself where it is not one (the build tree).
std::string prefix_of(const std::string& folder) {
  // The leading slash makes the whole folder name count: with bin, /usr/local/bin gives
  // /usr/local, but /opt/sbin stays whole. /bin itself stays too, as the size test keeps the
  // prefix from becoming empty.
  const std::string bin = std::string("/") + V2TO3_INSTALL_BINDIR;
  if (folder.size() > bin.size() && folder.ends_with(bin)) {
    return folder.substr(0, folder.size() - bin.size());
  }
  return folder;
}

}  // namespace

std::vector<std::string> helper_candidates() {
  const std::string folder = v2to3::platform::executable_folder();
  if (folder.empty()) {
    return {};
  }
  return {folder + "/" + kExportHelperFile,
          v2to3::platform::lexically_normal_path(prefix_of(folder) + "/" + V2TO3_EXPORT_HELPER_DIR +
                                                 "/" + kExportHelperFile)};
}

std::string installed_helper() {
  for (const std::string& path : helper_candidates()) {
    // Any state but kMissing ends the search, so a first candidate that is there but unfit is
    // returned and not passed over for the second.
    if (v2to3::platform::helper_file_state(path) != v2to3::platform::HelperFileState::kMissing) {
      return path;
    }
  }
  return {};
}

std::string helper_distrust(const std::string& path) {
  const v2to3::platform::HelperTrust trust =
      v2to3::platform::helper_trust(path, prefix_of(v2to3::platform::executable_folder()));
  if (trust.trusted) {
    return {};
  }
  const std::string shown = common::display_name(trust.path);
  // Tested before the owner, as the two sentences below would otherwise state a finding where the
  // look itself failed.
  if (trust.error != 0) {
    return shown + " cannot be judged: " + v2to3::platform::error_words(trust.error);
  }
  return trust.foreign_owner ? shown + " belongs to another user than root or you"
                             : shown + " may be written by other users than root and you";
}

}  // namespace stinfo::exports
