// Renaming a finished file onto its name without replacing what is there,
// relative to its folder: through renameat2 and through a hard link, the
// way of the file systems that lack the flag.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "platform/publish/folder_files.h"
#include "support/folder_snapshot.h"
#include "support/scratch_dir.h"

namespace {

using namespace v2to3::platform;

int by_flag(int folder, const std::string& from, const std::string& to) {
  return rename_entry(folder, from, folder, to, RenameMode::kNoReplace);
}

// The hard link refuses a name already taken with EEXIST, which is what keeps the existing file.
// The old name is removed only after the link succeeded, so a refusal changes nothing; in between,
// the file has both names.
int by_link(int folder, const std::string& from, const std::string& to) {
  const int linked = link_entry(folder, from, folder, to);
  return linked != 0 ? linked : unlink_entry(folder, from);
}

TEST(OutputFiles, RenamingWithoutReplacingRefusesAnyExistingName) {
  using Rename = int (*)(int, const std::string&, const std::string&);
  // One signature for both ways, so that the same expectations run on each.
  const struct {
    const char* way;
    Rename rename;
  } ways[] = {{"renameat2", by_flag}, {"link", by_link}};
  for (const auto& way : ways) {
    const ScratchDir dir;
    int folder = -1;
    ASSERT_EQ(open_folder_path(dir.path(), folder), 0);
    write_text_file(dir.file("new"), "NEW");
    write_text_file(dir.file("taken"), "TAKEN");
    write_text_file(dir.file("other"), "OTHER");
    // The link leads nowhere, so a look-up that follows it would find the name free. The entry
    // itself still occupies the name.
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
    const FolderSnapshot before = snapshot_folder(dir.path());
    for (const char* taken : {"taken", "dangling"}) {
      EXPECT_EQ(way.rename(folder, "new", taken), EEXIST) << way.way << " " << taken;
      // The whole folder is compared, so that a source lost in the refusal shows as well as a
      // changed target.
      EXPECT_EQ(snapshot_folder(dir.path()), before) << way.way;
    }
    // Needs "new" to have outlived both refusals above.
    EXPECT_EQ(way.rename(folder, "new", "free"), 0) << way.way;
    EXPECT_EQ(snapshot_folder(dir.path()), (FolderSnapshot{{"dangling", "link:nowhere"},
                                                           {"free", "file:NEW"},
                                                           {"other", "file:OTHER"},
                                                           {"taken", "file:TAKEN"}}))
        << way.way;
    close_descriptor(folder);
  }
}

}  // namespace
