// The free space of the Windows drives: 0 the current drive, 1 to 26 the
// drives A: to Z:, and a drive that does not answer is invalid.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "platform/common/disk_space.h"
#include "reader/address_staging.h"
#include "run/run_end.h"
#include "support/conversion_state.h"

namespace {

using namespace v2to3::platform;
using namespace v2to3::reader;
using namespace v2to3::run;

using WindowsDiskSpaceTest = ConversionTest;

// The first character of the current folder's path serves as the drive letter, so the path must
// begin with one. Lower case is raised first: "c:\work" gives 'C' - 'A' + 1 = 3.
int current_drive() {
  wchar_t folder[MAX_PATH];
  EXPECT_GT(GetCurrentDirectoryW(MAX_PATH, folder), 2U);
  const wchar_t letter =
      folder[0] >= L'a' ? static_cast<wchar_t>(folder[0] - L'a' + L'A') : folder[0];
  return letter - L'A' + 1;
}

// Bit 0 of the GetLogicalDrives mask is A:, so drive n is looked up at bit n - 1. The search runs
// down from Z: and answers 0 when no letter is free, which the caller has to check.
int a_missing_drive() {
  const DWORD present = GetLogicalDrives();
  for (int drive = 26; drive >= 1; --drive) {
    if ((present & (DWORD{1} << (drive - 1))) == 0) {
      return drive;
    }
  }
  return 0;
}

TEST_F(WindowsDiskSpaceTest, DriveNumbersMeanTheDriveLetters) {
  std::uint64_t current = 0;
  ASSERT_TRUE(query_disk_free_bytes(0, &current));
  EXPECT_GT(current, 0U);
  std::uint64_t by_letter = 0;
  EXPECT_TRUE(query_disk_free_bytes(current_drive(), &by_letter));
  EXPECT_GT(by_letter, 0U);

  const int missing = a_missing_drive();
  ASSERT_NE(missing, 0) << "every drive letter is taken";
  for (const int drive : {missing, 27, -1}) {
    // Starts at 1, so that the 0 expected below can only come from the failed query itself.
    std::uint64_t free_bytes = 1;
    EXPECT_FALSE(query_disk_free_bytes(drive, &free_bytes)) << drive;
    EXPECT_EQ(free_bytes, 0U) << drive;
  }
}

TEST_F(WindowsDiskSpaceTest, TheStagingNameMeasuresTheCurrentDrive) {
  std::uint64_t free_bytes = 0;
  EXPECT_EQ(drive_free_bytes(kStagingFileName, &free_bytes), 1);
  EXPECT_GT(free_bytes, 0U);
  EXPECT_EQ(has_free_space(kStagingFileName, 5000), 1);
  const char missing_path[] = {static_cast<char>('A' + a_missing_drive() - 1), ':', 'x', '\0'};
  EXPECT_EQ(drive_free_bytes(missing_path, &free_bytes), 0);
  // The variable still held the current drive's count from the first query, so 0 shows that the
  // failed one overwrote it.
  EXPECT_EQ(free_bytes, 0U);
}

}  // namespace
