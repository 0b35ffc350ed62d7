// Renaming a finished file onto its name without replacing what is there,
// through renameat2 and through the hard-link way of the file systems
// that lack it.

#include "platform/output_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "support/folder_snapshot.h"
#include "support/scratch_dir.h"

namespace {

TEST(OutputFiles, RenamingWithoutReplacingRefusesAnyExistingName) {
  using Rename = int (*)(const std::string&, const std::string&);
  const struct {
    const char* way;
    Rename rename;
  } ways[] = {{"renameat2", rename_without_replacing}, {"link", rename_by_link}};
  for (const auto& way : ways) {
    const ScratchDir dir;
    write_text_file(dir.file("new"), "NEW");
    write_text_file(dir.file("taken"), "TAKEN");
    write_text_file(dir.file("other"), "OTHER");
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
    const FolderSnapshot before = snapshot_folder(dir.path());
    for (const char* taken : {"taken", "dangling"}) {
      EXPECT_EQ(way.rename(dir.file("new"), dir.file(taken)), EEXIST) << way.way << " " << taken;
      EXPECT_EQ(snapshot_folder(dir.path()), before) << way.way;
    }
    EXPECT_EQ(way.rename(dir.file("new"), dir.file("free")), 0) << way.way;
    EXPECT_EQ(snapshot_folder(dir.path()), (FolderSnapshot{{"dangling", "link:nowhere"},
                                                           {"free", "file:NEW"},
                                                           {"other", "file:OTHER"},
                                                           {"taken", "file:TAKEN"}}))
        << way.way;
  }
}

}  // namespace
