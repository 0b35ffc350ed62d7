// The file layer of the Windows build: files in binary, names as typed in
// any letter case, with drive letters and "\", and a staging file that can
// be removed while it is open.

#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/common/binary_file.h"
#include "platform/common/file_names.h"
#include "support/conversion_state.h"
#include "support/fault_plan.h"

namespace {

using namespace v2to3::platform;

using namespace std::string_literals;
using WindowsFilesTest = ConversionTest;

// Every byte a text mode would change: line ends, a lone CR, Ctrl-Z.
const std::string kAwkwardBytes =
    "a\nb\r\nc\rd\x1a"
    "e\n\n\0\x1a"s;

std::string read_through_layer(const char* path) {
  BinaryFile* file = open_binary_file(path, FileMode::kRead);
  if (file == nullptr) {
    return "(not opened)";
  }
  std::string bytes(64, '\0');
  bytes.resize(read_items(file, bytes.data(), 1, bytes.size()));
  close_binary_file(file);
  return bytes;
}

std::string current_folder() {
  wchar_t wide[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, wide);
  char narrow[MAX_PATH * 2] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), narrow, sizeof narrow - 1, nullptr,
                      nullptr);
  return narrow;
}

TEST_F(WindowsFilesTest, BytesGoAndComeUnchanged) {
  BinaryFile* file = open_binary_file("bytes.st1", FileMode::kWrite);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(write_items(file, kAwkwardBytes.data(), kAwkwardBytes.size(), 1), 1U);
  ASSERT_TRUE(close_binary_file(file));
  const Bytes on_disk = read_whole_file("bytes.st1");
  EXPECT_EQ(std::string(on_disk.begin(), on_disk.end()), kAwkwardBytes);
  EXPECT_EQ(read_through_layer("bytes.st1"), kAwkwardBytes);
}

TEST_F(WindowsFilesTest, NamesAreUsedAsTypedInAnyCaseWithDriveAndBackslash) {
  ASSERT_TRUE(CreateDirectoryW(L"Maps.V2", nullptr));
  write_text_file("Maps.V2/CHICAGO.ST", kAwkwardBytes);
  const std::string absolute = current_folder() + "\\maps.v2\\chicago.st";
  ASSERT_EQ(absolute[1], ':') << absolute;
  for (const std::string& typed :
       {std::string("maps.v2\\chicago.st"), std::string("MAPS.V2/Chicago.St"), absolute}) {
    EXPECT_TRUE(is_readable_regular_file(typed.c_str())) << typed;
    EXPECT_EQ(read_through_layer(typed.c_str()), kAwkwardBytes) << typed;
    std::string spelt = typed;
    EXPECT_FALSE(match_name_ignoring_case(spelt.data())) << typed;
    EXPECT_EQ(spelt, typed);
    EXPECT_TRUE(is_same_file(typed.c_str(), "Maps.V2/CHICAGO.ST")) << typed;
  }
  write_text_file("other.st", kAwkwardBytes);
  EXPECT_FALSE(is_same_file("other.st", "maps.v2/chicago.st"));
  EXPECT_FALSE(is_same_file("absent.st", "absent.st"));
  EXPECT_FALSE(is_same_file("nofolder\\out.st1", "other.st"));
  // A device opens under its name but is never the input, a file on a
  // disk, though it has no identity to compare.
  EXPECT_FALSE(is_same_file("NUL", "other.st"));
  EXPECT_FALSE(is_same_file("other.st", "NUL"));
  EXPECT_FALSE(is_same_file("CON", "other.st"));
  // A look-up that fails otherwise cannot tell the names apart: a file
  // written through the one could be the other.
  set_fault_plan({.op = FaultOp::kLookUp, .path = "out.st1", .nth = 1, .error = EIO});
  EXPECT_TRUE(is_same_file("out.st1", "other.st"));
  set_fault_plan({.op = FaultOp::kLookUp, .path = "out.st1", .nth = 1, .error = ENOENT});
  EXPECT_FALSE(is_same_file("out.st1", "other.st"));
  clear_fault_plan();
}

TEST_F(WindowsFilesTest, OnlyAFileOnADiskIsAFile) {
  ASSERT_TRUE(CreateDirectoryW(L"folder.st", nullptr));
  for (const char* name : {"folder.st", "NUL", "CON", "absent.st"}) {
    EXPECT_FALSE(is_readable_regular_file(name)) << name;
    EXPECT_EQ(open_binary_file(name, FileMode::kRead), nullptr) << name;
  }
  EXPECT_FALSE(delete_file("folder.st"));  // a folder is never removed
  EXPECT_TRUE(delete_file("absent.st"));
  EXPECT_TRUE(delete_file("no folder/absent.st"));
}

TEST_F(WindowsFilesTest, StagingFileIsNewAndGoesWhileOpen) {
  write_text_file("V2TO3.TMP", "left by another run");
  EXPECT_EQ(open_binary_file("v2to3.tmp", FileMode::kCreateNew), nullptr);
  ASSERT_TRUE(delete_file("v2to3.tmp"));
  EXPECT_FALSE(file_present("V2TO3.TMP"));

  BinaryFile* staging = open_binary_file("v2to3.tmp", FileMode::kCreateNew);
  ASSERT_NE(staging, nullptr);
  ASSERT_EQ(write_items(staging, "1234", 4, 1), 1U);
  BinaryFile* reading = open_binary_file("v2to3.tmp", FileMode::kReadOwn);
  ASSERT_NE(reading, nullptr);
  EXPECT_EQ(identity_of(reading), identity_of(staging));
  EXPECT_NE(identity_of(reading), FileIdentity{});
  EXPECT_TRUE(delete_file("v2to3.tmp"));  // both still open
  close_binary_file(reading);
  close_binary_file(staging);
  EXPECT_FALSE(file_present("v2to3.tmp"));
}

}  // namespace
