/*
 * Answers questions about paths with std::filesystem: the spelling functions work on the text
 * alone, the others ask the file system. The look-ups pass an error_code, so a failed one gives
 * false instead of throwing, while the folder listing hands back a reason.
 */
#include "platform/path_names.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

}  // namespace

std::string lexically_normal_path(const std::string& path) {
  return fs::path(path).lexically_normal().string();
}

std::string folder_part(const std::string& path) {
  const fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string extension_part(const std::string& path) {
  return fs::path(path).extension().string();
}

std::string stem_part(const std::string& path) {
  return fs::path(path).stem().string();
}

bool name_exists(const std::string& path) {
  std::error_code ec;
  // symlink_status does not follow a link in the last component, so a dangling one still counts.
  return fs::exists(fs::symlink_status(path, ec));
}

bool is_regular_file_name(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool is_folder_name(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool lead_to_one_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

std::optional<std::vector<std::string>> folder_entry_names(const std::string& folder,
                                                           std::string& reason) {
  std::error_code ec;
  std::vector<std::string> names;
  fs::directory_iterator it(folder, ec);
  // A failed increment sets ec and ends the loop, so ec is tested again below: otherwise a partly
  // read folder would pass as a complete listing.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  if (ec) {
    reason = std::strerror(ec.value());
    return std::nullopt;
  }
  std::sort(names.begin(), names.end());
  return names;
}
