// Every file operation of a good conversion failing in turn: for each N, the
// Nth open, read, write, close, delete, name look-up or free-space query
// fails, until a run meets no fault at all. The run is the whole dialogue,
// with the input found in another letter case, so the look-ups of the typed
// names are among the operations. Whatever fails, the run must end in one of
// the ways a user can trust: "File not found." with nothing written, a
// numbered file error, the incomplete end with status 1, or a complete run
// whose three files are exactly those of the good run; never status 0 over
// files that differ, and never a staging file left behind. A failed look-up
// of a new file's name refuses the run as one that may be the input.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>

#include "control/conversion_driver.h"
#include "street_file_builder.h"
#include "support/conversion_state.h"

namespace {

using namespace v2to3::control;
using namespace v2to3::platform;

V2StreetFile small_file() {
  V2StreetFile f;
  f.segments = {
      {10, 5, 20, 40, 0x1111, 0x0302}, {-3, 12, 7, 8, 0x2222, 0xF0F0}, {0, 1, 2, 3, 4, 5}};
  f.names = {"MAIN ST", "ELM AVE"};
  f.title = "Fault loop";
  f.addresses = {{100, "N", 198, "X", "ST"}, {198, "NW", 100, "", "AVE"}, {0, "", 0, "", ""}};
  return f;
}

struct RunResult {
  std::string out;
  int status = -1;
  Bytes st1, st2, st3;
  bool staging_left = false;
};

// The code of a numbered file error that ends the output, or "" when the
// output does not end with one.
std::string fatal_code_at_end(const std::string& out) {
  const std::string head = "\n*** ";
  const std::size_t at = out.rfind(head);
  if (at == std::string::npos) {
    return "";
  }
  std::size_t end = at + head.size();
  while (end < out.size() && out[end] >= '0' && out[end] <= '9') {
    ++end;
  }
  const std::string code = out.substr(at + head.size(), end - at - head.size());
  const std::string rest = out.substr(end);
  const bool named = rest == " Read/Write Error on file: IN.ST ***" ||
                     rest == " Read/Write Error on file: out ***";
  return named && !code.empty() ? code : "";
}

bool ends_incomplete(const std::string& out) {
  for (const char* line : {"no street addresses", "not all street addresses"}) {
    const std::string ending =
        std::string("\nIncomplete: ") + line + " were written to the ST2 file.\nbye!";
    if (out.size() >= ending.size() &&
        out.compare(out.size() - ending.size(), ending.size(), ending) == 0) {
      return true;
    }
  }
  return false;
}

bool ends_not_found(const std::string& out) {
  return out.ends_with("\nFile not found. \nbye!");
}

// A look-up of a new file's name that cannot tell it from the input's.
bool ends_refused(const std::string& out) {
  return out.ends_with("\n* error - input and output files must be different *");
}

class FaultLoopTest : public ConversionTest {
 protected:
  void TearDown() override {
    (void)std::freopen("/dev/null", "r", stdin);
    ConversionTest::TearDown();
  }

  // The failing_operation-th operation of kind op fails; with
  // output_is_input, "out.st2" is a link to the input.
  RunResult convert(int failing_operation, FaultOp op = FaultOp::kAny,
                    bool output_is_input = false) {
    reset_conversion_state();
    for (const char* name : {"out.st1", "out.st2", "out.st3", "v2to3.tmp"}) {
      delete_file(name);
    }
    if (output_is_input) {
      EXPECT_EQ(::symlink("IN.ST", "out.st2"), 0);
    }
    // The typed names: "in" finds IN.ST only through the folder read.
    write_text_file("typed", "in\nout\n");
    EXPECT_NE(std::freopen("typed", "r", stdin), nullptr);
    if (failing_operation > 0) {
      set_fault_plan({.op = op, .path = nullptr, .nth = failing_operation});
    }
    const PhaseOutcome outcome = run_phase([] { (void)run_conversion(); });
    RunResult r;
    r.out = outcome.out;
    r.status = outcome.status;
    r.st1 = read_whole_file("out.st1");
    r.st2 = output_is_input ? Bytes{} : read_whole_file("out.st2");
    r.st3 = read_whole_file("out.st3");
    r.staging_left = file_present("v2to3.tmp");
    return r;
  }
};

TEST_F(FaultLoopTest, EveryFailedOperationEndsTheRunInATrustedWay) {
  write_whole_file("IN.ST", build_v2_street_file(small_file()));
  const RunResult good = convert(0);
  ASSERT_EQ(good.status, 0);
  ASSERT_EQ(good.st2.size(), 300U + 3 * 34);

  std::set<std::string> endings;
  int n = 1;
  for (; n < 1000; ++n) {
    const RunResult r = convert(n);
    if (!fault_has_struck()) {
      EXPECT_EQ(r.status, 0);
      break;
    }
    EXPECT_FALSE(r.staging_left) << "operation " << n;
    const std::string code = fatal_code_at_end(r.out);
    if (r.status == 0) {
      EXPECT_EQ(r.st1, good.st1) << "operation " << n;
      EXPECT_EQ(r.st2, good.st2) << "operation " << n;
      EXPECT_EQ(r.st3, good.st3) << "operation " << n;
      EXPECT_EQ(r.out, good.out) << "operation " << n;
      endings.insert("complete");
    } else if (ends_not_found(r.out) || ends_refused(r.out)) {
      EXPECT_EQ(r.status, 1) << "operation " << n;
      EXPECT_TRUE(r.st1.empty() && r.st2.empty() && r.st3.empty()) << "operation " << n;
      endings.insert(ends_refused(r.out) ? "refused" : "not found");
    } else if (!code.empty()) {
      EXPECT_EQ(r.status, 1) << "operation " << n;
      endings.insert("code " + code);
    } else {
      EXPECT_TRUE(ends_incomplete(r.out)) << "operation " << n << ": " << r.out;
      EXPECT_EQ(r.status, 1) << "operation " << n;
      EXPECT_EQ(r.st1, good.st1) << "operation " << n;
      EXPECT_EQ(r.st3, good.st3) << "operation " << n;
      endings.insert("incomplete");
    }
  }
  EXPECT_LT(n, 1000) << "the fault plan never ran dry";
  // The loop reached every phase: the reader's, each writer's and the
  // staging copy's failures all showed up.
  for (const char* ending : {"not found", "refused", "code 1", "code 8", "code 11", "code 13",
                             "code 14", "incomplete", "complete"}) {
    EXPECT_EQ(endings.count(ending), 1U) << ending;
  }
}

// An output name that leads to the input is refused before anything is
// written, whichever look-up fails: one that cannot tell is no answer that
// the two differ, and the input is never written over.
TEST_F(FaultLoopTest, NoFailedLookUpLetsTheRunWriteOverTheInput) {
  const Bytes input = build_v2_street_file(small_file());
  write_whole_file("IN.ST", input);
  ASSERT_TRUE(ends_refused(convert(0, FaultOp::kAny, true).out));

  int n = 1;
  for (; n < 100; ++n) {
    write_whole_file("IN.ST", input);
    const RunResult r = convert(n, FaultOp::kLookUp, true);
    if (!fault_has_struck()) {
      break;
    }
    EXPECT_EQ(read_whole_file("IN.ST"), input) << "look-up " << n;
    EXPECT_EQ(r.status, 1) << "look-up " << n;
    EXPECT_TRUE(ends_refused(r.out) || ends_not_found(r.out)) << "look-up " << n << r.out;
    EXPECT_TRUE(r.st1.empty() && r.st3.empty()) << "look-up " << n;
    EXPECT_FALSE(r.staging_left) << "look-up " << n;
  }
  EXPECT_LT(n, 100) << "the fault plan never ran dry";
}

}  // namespace
