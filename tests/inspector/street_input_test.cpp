// Loading what the user named, by name and from descriptors another
// process opened: the same content either way, a descriptor's position
// neither used nor moved, a set's file that could not be opened reported
// with its reason, only regular files read, and no descriptor left open
// when the recovery before a set's reading throws.

#include "inspector/load/street_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "inspector/load/unfinished_commits.h"
#include "inspector/report/json_document.h"
#include "inspector/report/summary_report.h"
#include "street_file_builder.h"
#include "street_set_builder.h"
#include "support/scratch_dir.h"

namespace {

using namespace stinfo::common;
using namespace stinfo::load;
using namespace stinfo::report;

V2StreetFile two_segments() {
  V2StreetFile f;
  f.segments = {{0, 100, 0, 0, 0, 0x0001}, {0, 0, 0, 100, 0, 0x0000}};
  f.names = {"ELM ST"};
  f.addresses = {{100, "N", 198, "", "ST"}, {1, "E", 99, "", "AVE"}, {5, "X", 5, "", "Y"}};
  return f;
}

V3Set one_segment_set() {
  V3Set s;
  s.segments = {{0, 0, 100, 0, 0, 0x0303}};
  s.bounds[2] = 100;
  s.addresses = {{101, 198, 102, 199, "N", "N", "ST", "ST"}};
  s.names = {"ELM ST"};
  return s;
}

// An open descriptor, closed at the end of the test.
struct Descriptor {
  explicit Descriptor(const std::string& path, int flags = O_RDONLY)
      : fd(::open(path.c_str(), flags)) {}
  ~Descriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd;
};

// Everything stinfo shows of a content: its JSON document (every field,
// note and problem) and its summary.
std::string shown(const StreetContent& content) {
  std::ostringstream out;
  write_json(content, out);
  write_summary(content, out);
  return out.str();
}

TEST(StreetInput, AnOldFileFromItsDescriptorIsWhatItsNameGives) {
  ScratchDir dir;
  dir.enter();
  write_whole_file("in.st", build_v2_street_file(two_segments()));
  const Descriptor file("in.st");
  ASSERT_GE(file.fd, 0);
  ASSERT_EQ(::lseek(file.fd, 17, SEEK_SET), 17);
  const LoadedInput from_fd = load_old_file_from({file.fd, "in.st", ""});
  const LoadedInput by_name = load_street_input("in.st");
  ASSERT_TRUE(from_fd.content && by_name.content) << from_fd.error << by_name.error;
  EXPECT_EQ(::lseek(file.fd, 0, SEEK_CUR), 17);
  EXPECT_EQ(from_fd.content->old_segments.size(), 2U);
  EXPECT_EQ(from_fd.content->old_addresses.size(), 2U);
  EXPECT_EQ(from_fd.content->address_records, 3);
  EXPECT_TRUE(from_fd.content->notes.empty());  // the record after the last segment's is a change
  EXPECT_EQ(from_fd.content->name, "in.st");
  EXPECT_EQ(shown(*from_fd.content), shown(*by_name.content));
}

TEST(StreetInput, ASetFromItsDescriptorsReportsTheOneThatIsMissing) {
  ScratchDir dir;
  const V3Set s = one_segment_set();
  write_whole_file(dir.file("t.st1"), build_st1(s));
  write_whole_file(dir.file("t.st3"), build_st3(s));
  const Descriptor st1(dir.file("t.st1"));
  const Descriptor st3(dir.file("t.st3"));
  const LoadedInput loaded = load_set_from(
      "t", {OpenedFile{st1.fd, "t.st1", ""}, OpenedFile{-1, "t.st2", "cannot open: no such file"},
            OpenedFile{st3.fd, "t.st3", ""}});
  ASSERT_TRUE(loaded.content) << loaded.error;
  EXPECT_EQ(loaded.content->new_segments.size(), 1U);
  EXPECT_EQ(loaded.content->names.size(), 1U);
  ASSERT_EQ(loaded.content->problems.size(), 1U);
  EXPECT_EQ(loaded.content->problems[0].file, "t.st2");
  EXPECT_EQ(loaded.content->problems[0].text, "missing from the set: cannot open: no such file");
}

TEST(StreetInput, OnlyARegularFileThatCanBeReadIsLoaded) {
  ScratchDir dir;
  const std::string path = dir.file("in.st");
  write_whole_file(path, build_v2_street_file(two_segments()));
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
  const Descriptor folder(dir.file("folder"));
  const Descriptor device("/dev/zero");
  const Descriptor write_only(path, O_WRONLY);  // its reads fail
  const struct {
    int fd;
    const char* error;
  } cases[] = {
      {folder.fd, "x: cannot read: it is a folder"},
      {device.fd, "x: cannot read: it is a device, not a regular file"},
      {write_only.fd, "x: cannot read: a read error"},
  };
  for (const auto& c : cases) {
    ASSERT_GE(c.fd, 0) << c.error;
    const LoadedInput loaded = load_old_file_from({c.fd, "x", ""});
    EXPECT_FALSE(loaded.content) << c.error;
    EXPECT_EQ(loaded.error, c.error);
  }
}

// An unfinished commit on every set, whose recovery throws, as any C++
// may (a string that cannot be allocated, a stream that throws).
class ThrowingRecovery : public UnfinishedCommits {
 public:
  bool found(int /*folder_fd*/, const std::vector<std::string>& /*names*/) const override {
    return true;
  }
  bool recover(int /*folder_fd*/, const std::string& /*folder_shown*/) const override {
    throw std::runtime_error("recovery cut short");
  }
};

std::ptrdiff_t open_descriptors() {
  const std::filesystem::directory_iterator entries("/proc/self/fd");
  return std::distance(begin(entries), end(entries));
}

TEST(StreetInput, ARecoveryThatThrowsLeavesNoDescriptorOpen) {
  ScratchDir dir;
  const V3Set s = one_segment_set();
  write_whole_file(dir.file("t.st1"), build_st1(s));
  write_whole_file(dir.file("t.st2"), build_st2(s));
  write_whole_file(dir.file("t.st3"), build_st3(s));
  const ThrowingRecovery recovery;
  for (const std::string& name : {dir.file("t"), dir.file("t.st2")}) {
    const std::ptrdiff_t before = open_descriptors();
    EXPECT_THROW(OpenedInput(name, InputKind::kAny, &recovery), std::runtime_error) << name;
    EXPECT_EQ(open_descriptors(), before) << name;
  }
}

}  // namespace
