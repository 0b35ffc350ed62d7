/*
 * Drives the buffered file layer through real files in the fixture's folder and checks each result
 * against the bytes on disk. A handle comes from an open in a given mode, passes through counted
 * reads or writes and seeks, and ends at a close whose result tells whether the written data
 * arrived. Failures come from a full device, refused names and an injected read fault.
 */
#include "platform/common/binary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/conversion_state.h"

namespace {

using namespace v2to3::platform;

using BinaryFileTest = ConversionTest;

Bytes numbered(std::size_t length) {
  Bytes b(length);
  for (std::size_t i = 0; i < length; ++i) {
    // The period of 253 divides no power of two, so data taken from a wrong block shows: offset
    // 65536 holds 9, not the 0 found at offset 0.
    b[i] = static_cast<unsigned char>(i % 253);
  }
  return b;
}

TEST_F(BinaryFileTest, CountedReadsAnswerWholeItemsAndKeepPartialBytes) {
  write_whole_file("f", numbered(25));
  BinaryFile* f = open_binary_file("f", FileMode::kRead);
  ASSERT_NE(f, nullptr);
  // Zeroed first, so the 24 found at index 24 can only have come from the file.
  unsigned char items[30] = {};
  EXPECT_EQ(read_items(f, items, 10, 3), 2U);  // 25 bytes: two whole items
  EXPECT_EQ(items[24], 24);                    // the partial third arrived too
  EXPECT_EQ(tell_position(f), 25);
  EXPECT_EQ(read_items(f, items, 1, 1), 0U);
  EXPECT_TRUE(close_binary_file(f));
}

TEST_F(BinaryFileTest, PositioningServesAnyOrderAcrossBufferRefills) {
  const Bytes data = numbered(300000);
  write_whole_file("f", data);
  BinaryFile* f = open_binary_file("f", FileMode::kRead);
  ASSERT_NE(f, nullptr);
  // The jumps go back as well as forward, and 299990 plus 10 bytes ends exactly at the file's last
  // byte.
  for (const std::int64_t at : {299990L, 0L, 70000L, 69999L, 131072L, 5L}) {
    unsigned char b[10];
    ASSERT_TRUE(seek_from_start(f, at));
    ASSERT_EQ(read_items(f, b, 10, 1), 1U) << at;
    EXPECT_EQ(Bytes(b, b + 10), Bytes(data.begin() + at, data.begin() + at + 10)) << at;
  }
  EXPECT_FALSE(seek_from_start(f, -1));
  ASSERT_TRUE(seek_to_end(f));
  EXPECT_EQ(tell_position(f), 300000);
  ASSERT_TRUE(seek_from_start(f, 1000));
  Bytes big(200000);
  EXPECT_EQ(read_items(f, big.data(), 1, big.size()), big.size());  // a direct read
  EXPECT_EQ(big, Bytes(data.begin() + 1000, data.begin() + 201000));
  close_binary_file(f);
}

TEST_F(BinaryFileTest, WritesLandWhole) {
  const Bytes data = numbered(100000);
  BinaryFile* f = open_binary_file("w", FileMode::kWrite);
  ASSERT_NE(f, nullptr);
  for (std::size_t at = 0; at < data.size(); at += 1000) {
    // The answer counts items, not bytes: 100 items of 10 bytes advance the data by 1000.
    ASSERT_EQ(write_items(f, data.data() + at, 10, 100), 100U);
  }
  ASSERT_TRUE(close_binary_file(f));
  EXPECT_EQ(read_whole_file("w"), data);

  f = open_binary_file("w", FileMode::kWrite);  // emptied
  ASSERT_TRUE(close_binary_file(f));
  EXPECT_TRUE(read_whole_file("w").empty());
}

TEST_F(BinaryFileTest, AFullDiskShowsAtTheCloseAtTheLatest) {
  BinaryFile* f = open_binary_file("/dev/full", FileMode::kWrite);
  ASSERT_NE(f, nullptr);
  // Every write to /dev/full fails for lack of space, so success here only means the bytes were
  // accepted; a caller must check the close too.
  EXPECT_EQ(write_items(f, "abc", 3, 1), 1U);  // still in the buffer
  EXPECT_FALSE(close_binary_file(f));
  f = open_binary_file("/dev/full", FileMode::kWrite);
  Bytes big(70000);
  EXPECT_EQ(write_items(f, big.data(), 1, big.size()), 0U);  // goes straight through
  EXPECT_FALSE(close_binary_file(f));
}

TEST_F(BinaryFileTest, CreatingANewFileNeverReusesOrFollowsAName) {
  BinaryFile* f = open_binary_file("new", FileMode::kCreateNew);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(write_items(f, "abc", 3, 1), 1U);
  ASSERT_TRUE(close_binary_file(f));
  EXPECT_EQ(open_binary_file("new", FileMode::kCreateNew), nullptr);  // exists
  write_text_file("target", "keep");
  ASSERT_EQ(::symlink("target", "link"), 0);
  EXPECT_EQ(open_binary_file("link", FileMode::kCreateNew), nullptr);
  // A create that followed this link would make "nowhere", so its absence is checked as well as
  // the null result.
  ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
  EXPECT_EQ(open_binary_file("dangling", FileMode::kCreateNew), nullptr);
  EXPECT_FALSE(file_present("nowhere"));
  EXPECT_EQ(read_whole_file("target"), (Bytes{'k', 'e', 'e', 'p'}));
}

TEST_F(BinaryFileTest, DeleteRemovesFilesNeverFolders) {
  write_text_file("gone", "x");
  EXPECT_TRUE(delete_file("gone"));
  EXPECT_FALSE(file_present("gone"));
  // True means that no such file remains, not that one was removed.
  EXPECT_TRUE(delete_file("never-there"));
  ASSERT_EQ(::mkdir("folder", 0755), 0);
  EXPECT_FALSE(delete_file("folder"));
  EXPECT_TRUE(file_present("folder"));
}

TEST_F(BinaryFileTest, AReadErrorIsToldFromTheEndOfTheFile) {
  write_text_file("r", "abcdef");
  BinaryFile* f = open_binary_file("r", FileMode::kRead);
  char buffer[10];
  EXPECT_EQ(read_items(f, buffer, 1, 10), 6U);  // the end: no error
  EXPECT_FALSE(had_read_error(f));
  // Set after the first read, so the fault hits the next one. Both the end and an error can answer
  // 0 items; only had_read_error tells them apart.
  set_fault_plan({.op = FaultOp::kRead, .path = "r", .nth = 1});
  EXPECT_EQ(read_items(f, buffer, 1, 1), 0U);
  EXPECT_TRUE(had_read_error(f));
  close_binary_file(f);
}

TEST_F(BinaryFileTest, OpenFailures) {
  EXPECT_EQ(open_binary_file("absent", FileMode::kRead), nullptr);
  // Opening for writing creates no parent folders.
  EXPECT_EQ(open_binary_file("no/such/folder/x", FileMode::kWrite), nullptr);
  ASSERT_EQ(::mkdir("dir", 0755), 0);
  EXPECT_EQ(open_binary_file("dir", FileMode::kWrite), nullptr);
}

}  // namespace
