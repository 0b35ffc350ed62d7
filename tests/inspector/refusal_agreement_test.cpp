// The translator's reader and stinfo's loader of an old file ask the same
// checks (format/street_file_v2_checks.h) but read the file each its own
// way: on the same bytes, stinfo calls refused exactly the files the
// translator refuses or stops reading (a run that ends in the reader,
// status 1). Each case is a small built file, and every cut of it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspector/load/old_file_loader.h"
#include "reader/street_file_reader.h"
#include "street_file_builder.h"
#include "support/conversion_state.h"

namespace {

using namespace stinfo::load;
using namespace v2to3::platform;
using namespace v2to3::reader;

struct Verdicts {
  bool translator = false;  // the reader ended the run
  bool stinfo = false;      // the loader calls the file refused
  int status = 0;           // of the run's end, when it ended
};

class RefusalAgreementTest : public ConversionTest {
 protected:
  Verdicts judge(const Bytes& bytes) {
    reset_conversion_state();
    write_whole_file("in.st", bytes);
    set_names("in.st", "out");
    const PhaseOutcome outcome = run_phase([] { (void)read_v2_street_file(); });
    delete_file("v2to3.tmp");
    return {outcome.ended, load_old_street_file(bytes, "in.st").refused, outcome.status};
  }

  // The file, and the file cut after each of its bytes.
  void expect_agreement(const std::string& label, const Bytes& whole) {
    for (std::size_t length = 0; length <= whole.size(); ++length) {
      const Bytes bytes(whole.begin(), whole.begin() + static_cast<long>(length));
      const Verdicts v = judge(bytes);
      EXPECT_EQ(v.stinfo, v.translator)
          << label << " cut to " << length << " of " << whole.size() << " bytes";
      if (v.translator) {
        EXPECT_EQ(v.status, 1) << label << " cut to " << length;
      }
    }
  }
};

V2StreetFile small_file() {
  V2StreetFile f;
  f.segments = {{100, 300, 200, 400, 7, 0x0302}, {-5, 10, -20, 30, 1, 0x0A0F}};
  f.names = {"ELM ST", "OAK AVE"};
  f.addresses = {{100, "N", 198, "", "ST"}, {1, "", 9, "", ""}};
  return f;
}

TEST_F(RefusalAgreementTest, BothRefuseTheSameFilesAndTheSameCuts) {
  struct Case {
    const char* label;
    void (*change)(V2StreetFile&);
  };
  const Case cases[] = {
      {"a sound file", [](V2StreetFile&) {}},
      {"version 1.0", [](V2StreetFile& f) { f.header = "Street File Version 1.0"; }},
      {"version 3.0", [](V2StreetFile& f) { f.header = "Street File Version 3.0"; }},
      {"another first word", [](V2StreetFile& f) { f.header = "Streets File Version 2.0"; }},
      {"an empty header", [](V2StreetFile& f) { f.header = ""; }},
      {"a header without a terminator", [](V2StreetFile& f) { f.header = std::string(100, 'S'); }},
      {"no segments, no names",
       [](V2StreetFile& f) {
         f.segments.clear();
         f.names.clear();
         f.addresses.clear();
       }},
      {"a segment count below -1", [](V2StreetFile& f) { f.segment_last_index = -2; }},
      {"4002 segments", [](V2StreetFile& f) { f.segment_last_index = 4001; }},
      {"1502 names", [](V2StreetFile& f) { f.name_last_index = 1501; }},
      {"a name count below -1", [](V2StreetFile& f) { f.name_last_index = -7; }},
      {"seven numbers in the parameter block",
       [](V2StreetFile& f) { f.parameters = "1.5 10 20 3 4 5 6"; }},
      {"nine numbers in the parameter block",
       [](V2StreetFile& f) { f.parameters = "1.5 10 20 3 4 5 6 7 8"; }},
      {"a word among the parameters", [](V2StreetFile& f) { f.parameters = "1.5 x 20 3 4 5 6 7"; }},
      {"an empty parameter block", [](V2StreetFile& f) { f.parameters = ""; }},
      {"a title without a carriage return", [](V2StreetFile& f) { f.title = "Elm Grove"; }},
      {"fewer address records than segments", [](V2StreetFile& f) { f.addresses.pop_back(); }},
      {"a partial last address record",
       [](V2StreetFile& f) {
         f.address_tail = {1, 2, 3};
       }},
  };
  for (const Case& c : cases) {
    V2StreetFile f = small_file();
    c.change(f);
    expect_agreement(c.label, build_v2_street_file(f));
  }
}

TEST_F(RefusalAgreementTest, TheCasesSpanBothVerdicts) {
  // Guards the table above against a change that makes every case agree
  // by refusing (or accepting) everything.
  EXPECT_FALSE(judge(build_v2_street_file(small_file())).translator);
  V2StreetFile wrong = small_file();
  wrong.header = "Street File Version 3.0";
  EXPECT_TRUE(judge(build_v2_street_file(wrong)).stinfo);
}

}  // namespace
