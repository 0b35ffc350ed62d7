/*
 * Checks out.st3, a 300-byte header followed by one zero-padded 30-byte field per name, by loading
 * raw names, writing the file and comparing it byte for byte.
 */
#include "writers/name_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "street_file_builder.h"
#include "support/conversion_state.h"
#include "support/expected_bytes.h"
#include "support/writer_inputs.h"

using namespace std::string_literals;

namespace {

using namespace v2to3::writers;

class NameWriterTest : public ConversionTest {
 protected:
  void SetUp() override {
    ConversionTest::SetUp();
    set_names("in.st", "out");
  }
  void load(const std::vector<std::string>& raw_records) { load_names(raw_records); }
};

// Holds the last index, not the count: five names give 4 and an empty table gives -1. 40 + 10 + 4
// + 246 = 300 bytes.
ExpectedBytes st3_header(int last_index) {
  ExpectedBytes e;
  e.text("STREET FILE3", 40).text("V3.0", 10).i32(last_index).zeros(246);
  return e;
}

TEST_F(NameWriterTest, NamesAreWrittenWithZerosBehindThem) {
  const std::string name29(29, 'N');
  const std::string full30(30, 'F');
  load({"MAIN\0junk after it"s, name29, "\0hidden"s, full30, "oak St "});
  write_name_file();
  ExpectedBytes e = st3_header(4);
  // Text behind a terminator is dropped, and 30 letters are cut to 29 so that the field still ends
  // in a zero.
  e.text("MAIN", 30).text(name29, 30).zeros(30).text(full30.substr(0, 29), 30).text("oak St ", 30);
  EXPECT_EQ(read_whole_file("out.st3"), e.bytes);
}

TEST_F(NameWriterTest, EmptyTableGivesTheHeaderAlone) {
  // Longer than the 300 bytes to come, so old content left in place would show.
  write_text_file("out.st3", std::string(1000, 'x'));  // replaced
  load({});
  write_name_file();
  const Bytes bytes = read_whole_file("out.st3");
  EXPECT_EQ(bytes, st3_header(-1).bytes);
  EXPECT_EQ(bytes.at(50), 0xFF);
  EXPECT_EQ(bytes.at(53), 0xFF);
}

}  // namespace
