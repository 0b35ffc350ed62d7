#include "inspector/driver/set_commit.h"

#include <sstream>
#include <string_view>
#include <vector>

#include "inspector/publish/commit_recovery.h"
#include "inspector/publish/output_publication.h"
#include "platform/common/output_files.h"
#include "platform/common/unique_fd.h"
#include "platform/publish/folder_files.h"

namespace stinfo::driver {

namespace {

// The publication's messages in the driver's words: without stinfo's
// name before each line (GDAL names the program), nor the last line end.
std::string said(const std::ostringstream& messages) {
  constexpr std::string_view kProgram = "stinfo: ";
  std::istringstream lines(messages.str());
  std::string text;
  // getline drops each line end and the join puts one only between lines: "stinfo: a", "stinfo: b"
  // become "a", "b" with no final line end.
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
  int opened = -1;
  int error = output.create_staged(file, opened);
  if (error == 0) {
    v2to3::platform::UniqueFd staged(opened);
    error = v2to3::platform::write_fully(staged.get(), bytes.data(), bytes.size());
    // Its close is judged: a failing one may have lost the bytes.
    const int closed = v2to3::platform::close_output(staged.release());
    error = error != 0 ? error : closed;
  }
  return error;
}

}  // namespace

std::string recover_set_folder(const std::string& st1) {
  const std::string folder = publish::output_folder(st1);
  int opened = -1;
  if (v2to3::platform::open_folder_path(folder, opened) != 0) {
    return {};
  }
  const v2to3::platform::UniqueFd fd(opened);
  std::ostringstream messages;
  publish::recover_abandoned_commits(fd.get(), folder, messages);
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
