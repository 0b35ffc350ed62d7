#include "reader/address_staging.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "street_file_builder.h"
#include "support/conversion_state.h"

namespace {

using namespace v2to3::platform;
using namespace v2to3::reader;

using StagingTest = ConversionTest;

TEST(DriveNumber, OnlyASingleLetterBeforeTheFirstColonNamesADrive) {
  const struct {
    const char* path;
    int drive;
  } cases[] = {
      {"a:x", 1},    {" b :file", 2},  {"AB:", 0}, {":rest", 0},  {"1:", 0},
      {"x:y:z", 24}, {"v2to3.tmp", 0}, {"Z:", 26}, {"\tc\r:", 3}, {"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(drive_number_of(c.path), c.drive) << c.path;
  }
}

TEST_F(StagingTest, FreeSpaceMustExceedWhatIsNeeded) {
  set_disk_space_override({.active = true, .valid_drive = true, .free_bytes = 10000});
  EXPECT_EQ(has_free_space("v2to3.tmp", 9999), 1);
  EXPECT_EQ(has_free_space("v2to3.tmp", 10000), 0);  // equal is not enough
  EXPECT_EQ(has_free_space("v2to3.tmp", 10001), 0);
  set_disk_space_override({.active = true, .valid_drive = false, .free_bytes = 123});
  std::uint64_t free_bytes = 99;
  EXPECT_EQ(drive_free_bytes("v2to3.tmp", &free_bytes), 0);
  EXPECT_EQ(free_bytes, 0U);
  EXPECT_EQ(has_free_space("v2to3.tmp", 0), 0);
}

TEST_F(StagingTest, FreeSpaceIsAWide64BitCount) {
  // More than 4 GiB free: a 32-bit product would wrap to a small number.
  set_disk_space_override({.active = true, .valid_drive = true, .free_bytes = (1ULL << 32) + 10});
  EXPECT_EQ(has_free_space("v2to3.tmp", 1000000), 1);
}

TEST_F(StagingTest, OnlyTheCurrentDriveExistsHere) {
  std::uint64_t free_bytes = 0;
  EXPECT_EQ(drive_free_bytes("v2to3.tmp", &free_bytes), 1);
  EXPECT_GT(free_bytes, 0U);
  EXPECT_EQ(drive_free_bytes("c:v2to3.tmp", &free_bytes), 0);
  EXPECT_EQ(free_bytes, 0U);
}

Bytes pattern(std::size_t length) {
  Bytes b(length);
  for (std::size_t i = 0; i < length; ++i) {
    b[i] = static_cast<unsigned char>(i * 7 + i / 251);
  }
  return b;
}

// An input file of a 304-byte front part and an address area of the given
// bytes; answers the copy's result.
std::int16_t stage(const Bytes& area) {
  Bytes file(304 + area.size(), 'F');
  if (!area.empty()) {  // (an insert of nothing trips a false GCC 12 bounds warning)
    std::memcpy(file.data() + 304, area.data(), area.size());
  }
  write_whole_file("in.st", file);
  delete_file("v2to3.tmp");  // as the reader does before every copy
  return stage_address_records("in.st", 304, "v2to3.tmp");
}

TEST_F(StagingTest, CopiesTheAddressAreaWholeByEitherPath) {
  for (const bool refused : {false, true}) {  // the kernel's copy, then the pieces
    for (const std::size_t length :
         {0UL, 1UL, 20UL, 32765UL, 32766UL, 32767UL, 100000UL, (2UL << 20) + 1}) {
      set_fault_plan({.kernel_copy_refused = refused});
      const Bytes area = pattern(length);
      EXPECT_EQ(stage(area), 1) << length << (refused ? " in pieces" : "");
      EXPECT_EQ(read_whole_file("v2to3.tmp"), area) << length << (refused ? " in pieces" : "");
    }
  }
}

TEST_F(StagingTest, APieceIs32766Bytes) {
  // 32766 bytes go in one write: failing a second write changes nothing.
  set_fault_plan(
      {.op = FaultOp::kWrite, .path = "v2to3.tmp", .nth = 2, .kernel_copy_refused = true});
  EXPECT_EQ(stage(pattern(32766)), 1);
  // 32767 bytes take two, of 32766 and 1 bytes.
  set_fault_plan(
      {.op = FaultOp::kWrite, .path = "v2to3.tmp", .nth = 2, .kernel_copy_refused = true});
  EXPECT_EQ(stage(pattern(32767)), 0);
}

TEST_F(StagingTest, AKernelCopyRefusedPartWayGoesOnInPiecesFromThere) {
  // 20000 bytes per kernel call; the second call is refused, so 80000 bytes
  // are left to the pieces. Not one byte may be copied twice or skipped.
  set_fault_plan(
      {.op = FaultOp::kKernelCopyRefused, .path = "in.st", .nth = 2, .kernel_copy_chunk = 20000});
  const Bytes area = pattern(100000);
  EXPECT_EQ(stage(area), 1);
  EXPECT_TRUE(fault_has_struck());
  EXPECT_EQ(read_whole_file("v2to3.tmp"), area);
}

TEST_F(StagingTest, AnythingAlreadyUnderTheStagingNameIsLeftAlone) {
  stage(pattern(100));
  write_text_file("v2to3.tmp", "OLD");
  for (const bool in_pieces : {false, true}) {
    set_fault_plan({.kernel_copy_refused = in_pieces});
    EXPECT_EQ(stage_address_records("in.st", 304, "v2to3.tmp"), 0);
    EXPECT_EQ(read_whole_file("v2to3.tmp"), (Bytes{'O', 'L', 'D'}));
  }
}

TEST_F(StagingTest, AKernelThatCannotCopyBetweenTwoFileSystemsLeavesItToThePieces) {
  // Shared memory and the scratch folder are two file systems here, between
  // which the kernel refuses to copy (EXDEV).
  struct stat shm {};
  struct stat here {};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(".", &here) != 0 || shm.st_dev == here.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const std::string input = "/dev/shm/v2to3-staging-test-" + std::to_string(::getpid()) + ".st";
  const Bytes area = pattern(100000);
  Bytes file(304 + area.size(), 'F');
  std::memcpy(file.data() + 304, area.data(), area.size());
  write_whole_file(input, file);
  EXPECT_EQ(stage_address_records(input.c_str(), 304, "v2to3.tmp"), 1);
  EXPECT_EQ(read_whole_file("v2to3.tmp"), area);
  ::unlink(input.c_str());
}

TEST_F(StagingTest, SameNameIsRefusedWithoutOpeningAnything) {
  write_text_file("v2to3.tmp", "keep");
  EXPECT_EQ(stage_address_records("v2to3.tmp", 0, "v2to3.tmp"), 0);
  EXPECT_EQ(read_whole_file("v2to3.tmp"), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(StagingTest, NoCopyWithoutRoom) {
  // needed = 100 + 5000
  set_disk_space_override({.active = true, .valid_drive = true, .free_bytes = 5100});
  EXPECT_EQ(stage(pattern(100)), 0);
  EXPECT_TRUE(read_whole_file("v2to3.tmp").empty());
  set_disk_space_override({.active = true, .valid_drive = true, .free_bytes = 5101});
  EXPECT_EQ(stage(pattern(100)), 1);
}

TEST_F(StagingTest, MissingInputLeavesAnEmptyStagingFile) {
  EXPECT_EQ(stage_address_records("absent.st", 304, "v2to3.tmp"), 0);
  EXPECT_TRUE(file_present("v2to3.tmp"));
  EXPECT_TRUE(read_whole_file("v2to3.tmp").empty());
}

TEST_F(StagingTest, StagingFileThatCannotBeOpenedIsNoCopy) {
  ASSERT_EQ(::mkdir("v2to3.tmp", 0755), 0);
  EXPECT_EQ(stage(pattern(10)), 0);
}

TEST_F(StagingTest, AFailedCopyLeavesNoPartialStagingFile) {
  const struct {
    FaultOp op;
    const char* path;
    int nth;
    bool in_pieces;
  } faults[] = {
      {FaultOp::kKernelCopy, "in.st", 1, false},  // the kernel's first call fails
      {FaultOp::kKernelCopy, "in.st", 3, false},  // a later one fails
      {FaultOp::kRead, "in.st", 2, true},         // the second piece is read short
      {FaultOp::kWrite, "v2to3.tmp", 3, true},    // the third piece is not written
      {FaultOp::kClose, "v2to3.tmp", 1, false},   // the disk fills at the close
  };
  for (const auto& f : faults) {
    set_fault_plan({.op = f.op,
                    .path = f.path,
                    .nth = f.nth,
                    .kernel_copy_chunk = 20000,
                    .kernel_copy_refused = f.in_pieces});
    EXPECT_EQ(stage(pattern(100000)), 0);
    EXPECT_FALSE(file_present("v2to3.tmp"));
  }
}

TEST_F(StagingTest, ACopyIsMadeOnlyWithTheStagingFileIdentified) {
  // Every look-up of the copy failing in turn: a copy answered as made must
  // carry the identity the read-back is checked against, never an unknown
  // one that an unknown identity of another file would match.
  for (int nth = 1;; ++nth) {
    set_fault_plan({.op = FaultOp::kLookUp, .nth = nth});
    const std::int16_t made = stage(pattern(1000));
    const bool struck = fault_has_struck();
    clear_fault_plan();
    if (made == 1) {
      const FileIdentity unknown{};
      EXPECT_FALSE(g_staging_identity == unknown) << "look-up " << nth;
      BinaryFile* copy = open_binary_file("v2to3.tmp", FileMode::kRead);
      ASSERT_NE(copy, nullptr);
      EXPECT_TRUE(identity_of(copy) == g_staging_identity) << "look-up " << nth;
      close_binary_file(copy);
    }
    if (!struck) {
      EXPECT_EQ(made, 1);
      break;
    }
    ASSERT_LT(nth, 50);
  }
}

class FetchTest : public ConversionTest {
 protected:
  void stage_records(const Bytes& bytes) {
    write_whole_file("v2to3.tmp", bytes);
    g_staging_read = open_binary_file("v2to3.tmp", FileMode::kRead);
    ASSERT_NE(g_staging_read, nullptr);
  }
  void expect_defaults() {
    EXPECT_EQ(g_current_address.first_address, 0);
    EXPECT_EQ(g_current_address.second_address, 0);
    EXPECT_STREQ(g_current_address.tag1, ".");
    EXPECT_STREQ(g_current_address.tag2, ".");
    EXPECT_STREQ(g_current_address.tag3, ".");
  }
};

TEST_F(FetchTest, DecodesFieldByFieldAndCleansTheTags) {
  Bytes records;
  for (const V2Address& a :
       {V2Address{-5, "  ", 2147483647, " N ", "N W"},
        V2Address{0x01020304, "ABC", -1, "", "LONGER"}, V2Address{7, "E", 8, "\t\r", " AVE "}}) {
    const Bytes r = encode_v2_address(a);
    records.insert(records.end(), r.begin(), r.end());
  }
  stage_records(records);

  ASSERT_EQ(fetch_address_record(0), 1);
  EXPECT_EQ(g_current_address.first_address, -5);
  EXPECT_EQ(g_current_address.second_address, 2147483647);  // at the odd offset 7
  EXPECT_STREQ(g_current_address.tag1, ".");                // two spaces
  EXPECT_STREQ(g_current_address.tag2, "N");
  EXPECT_STREQ(g_current_address.tag3, "NW");

  ASSERT_EQ(fetch_address_record(1), 1);
  EXPECT_EQ(g_current_address.first_address, 0x01020304);
  EXPECT_EQ(g_current_address.second_address, -1);
  EXPECT_STREQ(g_current_address.tag1, "AB");  // no terminator: cut one short
  EXPECT_STREQ(g_current_address.tag2, ".");
  EXPECT_STREQ(g_current_address.tag3, "LONGE");

  // Records are fetched by absolute position, in any order.
  ASSERT_EQ(fetch_address_record(2), 1);
  EXPECT_STREQ(g_current_address.tag1, "E");
  EXPECT_STREQ(g_current_address.tag2, ".");
  EXPECT_STREQ(g_current_address.tag3, "AVE");
  ASSERT_EQ(fetch_address_record(0), 1);
  EXPECT_EQ(g_current_address.first_address, -5);
}

TEST_F(FetchTest, FailedFetchLeavesTheDefaults) {
  Bytes records = encode_v2_address({11, "A", 22, "B", "C"});
  records.resize(records.size() + 19, 'p');  // a partial second record
  stage_records(records);
  ASSERT_EQ(fetch_address_record(0), 1);
  EXPECT_EQ(fetch_address_record(1), 0);
  expect_defaults();
  ASSERT_EQ(fetch_address_record(0), 1);
  EXPECT_EQ(fetch_address_record(2), 0);
  expect_defaults();
  ASSERT_EQ(fetch_address_record(0), 1);
  EXPECT_EQ(fetch_address_record(-1), 0);
  expect_defaults();
}

TEST_F(FetchTest, EmptyStagingFileHasNoFirstRecord) {
  stage_records({});
  EXPECT_EQ(fetch_address_record(0), 0);
  expect_defaults();
}

}  // namespace
