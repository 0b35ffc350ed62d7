#include "inspector/driver/set_commit.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "inspector/publish/commit_recovery.h"
#include "inspector/publish/output_publication.h"
#include "platform/common/output_files.h"
#include "platform/publish/folder_files.h"

namespace stinfo::driver {

namespace {

// The publication's messages in the driver's words: without stinfo's
// name before each line (GDAL names the program), nor the last line end.
std::string said(const std::ostringstream& messages) {
  constexpr std::string_view kProgram = "stinfo: ";
  std::istringstream lines(messages.str());
  std::string text;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(kProgram)) {
      line.erase(0, kProgram.size());
    }
    text += (text.empty() ? "" : "\n") + line;
  }
  return text;
}

// The errno value of a failed write of a staged file, 0 when it was
// written: made through the private folder's descriptor, so that no
// folder swapped on its path can send it elsewhere.
int write_staged(const publish::OutputPublication& output, const std::string& file,
                 const std::vector<unsigned char>& bytes) {
  int fd = -1;
  int error = output.create_staged(file, fd);
  if (error == 0) {
    error = v2to3::platform::write_fully(fd, bytes.data(), bytes.size());
    const int closed = v2to3::platform::close_output(fd);
    error = error != 0 ? error : closed;
  }
  return error;
}

}  // namespace

std::string recover_set_folder(const std::string& st1) {
  const std::string folder = publish::output_folder(st1);
  int fd = -1;
  if (v2to3::platform::open_folder_path(folder, fd) != 0) {
    return {};
  }
  std::ostringstream messages;
  publish::recover_abandoned_commits(fd, folder, messages);
  v2to3::platform::close_descriptor(fd);
  return said(messages);
}

std::optional<std::string> commit_set(const std::array<std::string, 3>& files,
                                      const SetBytes& bytes, bool overwrite, std::string& notes,
                                      const std::function<std::string()>& still_current) {
  std::ostringstream messages;
  publish::OutputPublication output({"the set", overwrite, {}}, messages);
  const std::vector<std::string> names(files.begin(), files.end());
  if (!output.begin(names)) {
    return said(messages);
  }
  std::vector<std::string> staged;
  for (std::size_t m = 0; m < 3; ++m) {
    staged.push_back(output.staged_path(files[m]));
    if (const int error = write_staged(output, files[m], bytes[m]); error != 0) {
      output.report_failure(files[m], error);
      return said(messages);
    }
  }
  if (!output.publish(staged, still_current)) {
    return said(messages);
  }
  notes = said(messages);
  return std::nullopt;
}

}  // namespace stinfo::driver
