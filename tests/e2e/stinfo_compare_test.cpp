// stinfo --compare against sets the translator writes: a clean set, one
// changed byte in each of the three files, the limit, and an old file the
// translator refuses.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/sample_changes.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// The sample converted into the set "out" in a scratch folder.
void convert_sample(const ScratchDir& dir) {
  // The copy is named springfield.st because the translator is given the name without its ending;
  // the two input lines are the old name and the name of the set to write. A failed ASSERT leaves
  // only this helper, not the test that called it, so the test's own checks still run afterwards.
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), "springfield\nout\n").status, 0);
}

// Runs with the scratch folder as working directory, so the messages hold the bare names
// "springfield.st" and "out" and can be compared as whole strings. The extra options go behind the
// two names, as in compare(dir, {"--limit", "2"}).
ProgramRun compare(const ScratchDir& dir, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"--compare", "springfield.st", "out"};
  args.insert(args.end(), more.begin(), more.end());
  return run_program_args(STINFO_PROGRAM, dir.path(), args);
}

// Overwrites one byte in place and keeps the file's length, so the record counts that follow from
// the size stay as they were. The offset must lie inside the file; otherwise the ASSERT returns
// before anything is written. The value has to differ from the byte already there, or the test
// that calls this has no change to find.
void change_byte(const std::string& path, std::size_t offset, unsigned char value) {
  Bytes bytes = read_whole_file(path);
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = value;
  write_whole_file(path, bytes);
}

TEST(StinfoCompare, TheTranslatorsSetHasNoDifference) {
  ScratchDir dir;
  convert_sample(dir);
  const ProgramRun run = compare(dir);
  EXPECT_EQ(run.out,
            "out is the translation of springfield.st: no differences beyond the conversion's "
            "rules\n" +
                std::string(kSampleChanges));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(StinfoCompare, OneChangedByteGivesExactlyThatDifference) {
  const struct {
    const char* file;
    std::size_t offset;
    unsigned char value;
    const char* difference;
  } cases[] = {
      // Segment 17 is the fifth avenue's second block: attributes 0x0101.
      {"out.st1", 300 + 14 * 17 + 12, 0x01,
       "segment 17 flags: 0x0301 in the set, 0x0313 from "
       "the old file"},
      {"out.st1", 300 + 14 * 17 + 2, 0x00,
       "segment 17 y1: 12288 in the set, 12400 from the old "
       "file"},
      {"out.st1", 35, 'X',
       "title: \"Xpringfield Heights - downtown grid\" in the set, "
       "\"Springfield Heights - downtown grid\" from the old file"},
      {"out.st1", 128 + 7, 0x40, "P1: 16384 in the set, 0.25 from the old file"},
      {"out.st1", 0, 'T',
       "st1 identity: \"TTREET FILE1\" in the set, \"STREET FILE1\" from the "
       "old file"},
      // Address 3: the first avenue's fourth block, old 400..498.
      {"out.st2", 300 + 34 * 3, 0x92,
       "address 3 left_from: 402 in the set, 401 from the old "
       "file"},
      {"out.st2", 300 + 16, 'S', "address 0 left_tag1: \"S\" in the set, \"N\" from the old file"},
      {"out.st2", 300 + 28, 'X',
       "address 0 right_tag3: \"XVE\" in the set, \"AVE\" from the old "
       "file"},
      {"out.st3", 300 + 30 * 5, 'K',
       "name 5: \"KACKSON AVE\" in the set, \"JACKSON AVE\" from "
       "the old file"},
      {"out.st3", 40, '2', "st3 version: \"23.0\" in the set, \"V3.0\" from the old file"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    convert_sample(dir);
    change_byte(dir.file(c.file), c.offset, c.value);
    const ProgramRun run = compare(dir);
    // A wrong identity or version is a problem too, which the verdict counts.
    const bool problem = std::string(c.difference).find(" identity: ") != std::string::npos ||
                         std::string(c.difference).find(" version: ") != std::string::npos;
    EXPECT_EQ(run.out, std::string(c.difference) +
                           "\n1 difference between out and the translation of springfield.st" +
                           (problem ? ", and 1 problem in the set\n" : "\n") + kSampleChanges);
    EXPECT_EQ(run.status, 1) << c.difference;
  }
}

// A byte the translator always writes as 0 is no field, so no difference,
// but a set it could never have written: a problem, and status 1.
TEST(StinfoCompare, AByteTheFormatKeepsZeroIsAProblem) {
  const struct {
    const char* file;
    std::size_t offset;
    const char* problem;
  } cases[] = {
      {"out.st1", 120, "out.st1: 1 header byte outside the fields is not 0: offset 120"},
      {"out.st1", 140, "out.st1: 1 header byte outside the fields is not 0: offset 140"},
      {"out.st1", 180, "out.st1: 1 header byte outside the fields is not 0: offset 180"},
      {"out.st1", 300 + 14 * 17 + 10,
       "out.st1: 1 segment with a reserved word (offset 10) that is not 0, segment 17"},
      {"out.st2", 60, "out.st2: 1 header byte outside the fields is not 0: offset 60"},
      {"out.st2", 299, "out.st2: 1 header byte outside the fields is not 0: offset 299"},
      {"out.st3", 54, "out.st3: 1 header byte outside the fields is not 0: offset 54"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    convert_sample(dir);
    change_byte(dir.file(c.file), c.offset, 0x01);
    const ProgramRun run = compare(dir);
    // The verdict counts the problem that standard error names.
    EXPECT_EQ(run.out,
              "out: no differences from the translation of springfield.st beyond the "
              "conversion's rules, but 1 problem in the set\n" +
                  std::string(kSampleChanges));
    EXPECT_EQ(run.err, "stinfo: " + std::string(c.problem) + "\n");
    EXPECT_EQ(run.status, 1) << c.problem;
    const ProgramRun summary = run_program_args(STINFO_PROGRAM, dir.path(), {"out"});
    EXPECT_NE(summary.out.find("problem: " + std::string(c.problem) + "\n1 problem found\n"),
              std::string::npos)
        << summary.out;
  }
}

// Text fields count only up to their first zero byte. Tag 1 starts at offset 16 and holds "N" with
// its zero at 17, so the byte at 18 is not part of the text; name 0 ends long before byte 29, the
// last of its 30-byte record.
TEST(StinfoCompare, BytesBehindATerminatorAreNoDifference) {
  ScratchDir dir;
  convert_sample(dir);
  change_byte(dir.file("out.st2"), 300 + 16 + 2, 'Q');  // behind address 0's "N"
  change_byte(dir.file("out.st3"), 300 + 29, 'Q');      // behind name 0
  EXPECT_EQ(compare(dir).status, 0);
}

TEST(StinfoCompare, AtMostTheLimitThenHowManyMore) {
  ScratchDir dir;
  convert_sample(dir);
  // Replaces the first letter of names 0, 1 and 2, which gives one difference more than the limit
  // used below.
  for (std::size_t i = 0; i < 3; ++i) {
    change_byte(dir.file("out.st3"), 300 + 30 * i, 'Z');
  }
  const ProgramRun run = compare(dir, {"--limit", "2"});
  // The limit cuts the lines shown, not the count: two are printed, the third becomes "... and 1
  // more", and the total still says 3.
  EXPECT_EQ(run.out,
            "name 0: \"ZASHINGTON AVE\" in the set, \"WASHINGTON AVE\" from the old file\n"
            "name 1: \"ZDAMS AVE\" in the set, \"ADAMS AVE\" from the old file\n"
            "... and 1 more\n"
            "3 differences between out and the translation of springfield.st\n" +
                std::string(kSampleChanges));
  EXPECT_EQ(run.status, 1);
}

TEST(StinfoCompare, ARefusedOldFileOrAMissingSetIsTrouble) {
  ScratchDir dir;
  convert_sample(dir);
  write_text_file(dir.file("springfield.st"), "Streets of nowhere");
  // Status 2 stands for a comparison that could not be made, apart from status 1 for one that
  // found something.
  ProgramRun run = compare(dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("stinfo: springfield.st: the translator does not read this file"),
            std::string::npos)
      << run.err;
  // The old file is still the refused one here, yet the exact match on standard error allows only
  // the message about the missing set.
  run = run_program_args(STINFO_PROGRAM, dir.path(), {"--compare", "springfield.st", "none"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "stinfo: none: no version 3.0 set by this name (none.st1, .st2, .st3)\n");
  // In one word with the folder compare's.
  run = run_program_args(STINFO_PROGRAM, dir.path(),
                         {"--compare", "--json", "springfield.st", "none"});
  // With --json the status stays 2, but standard output still holds a document that can be parsed.
  // Its error text is the same message without the "stinfo: " in front.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(nlohmann::json::parse(run.out)["verdict"], "no set");
  EXPECT_EQ(nlohmann::json::parse(run.out)["error"],
            "none: no version 3.0 set by this name (none.st1, .st2, .st3)");
}

// A folder of old files is compared with a folder of sets only.
TEST(StinfoCompare, AFolderAgainstWhatIsNoFolderIsTrouble) {
  ScratchDir dir;
  convert_sample(dir);
  const struct {
    std::string new_name;
    std::string err;
  } cases[] = {
      {"nonexist",
       "stinfo: nonexist: no such folder; OLD . is a folder, so NEW must be a folder of sets "
       "too\n"},
      {"out",
       "stinfo: out: no such folder; OLD . is a folder, so NEW must be a folder of sets too\n"},
      {"out.st1",
       "stinfo: out.st1: not a folder; OLD . is a folder, so NEW must be a folder of sets "
       "too\n"},
  };
  for (const auto& c : cases) {
    // The message must be the same with and without --json, and standard output stays empty in
    // both: for this mistake no JSON document is written, unlike for a single set that is missing.
    // The loops change no files, so one converted sample serves them all.
    for (const bool json : {false, true}) {
      std::vector<std::string> args = {"--compare", ".", c.new_name};
      if (json) {
        args.push_back("--json");
      }
      const ProgramRun run = run_program_args(STINFO_PROGRAM, dir.path(), args);
      EXPECT_EQ(run.status, 2) << c.new_name;
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, "");
    }
  }
}

// A missing file of the set is said once, naming it and why; the other
// two are compared, with no line per record of the missing one.
TEST(StinfoCompare, AMissingFileOfTheSetIsSaidOnce) {
  const struct {
    const char* missing;
    const char* changed;  // a byte of another file, which the comparison still finds
    std::size_t offset;
    const char* difference;
  } cases[] = {
      {"out.st1", "out.st3", 300, "name 0: \"XASHINGTON AVE\" in the set, \"WASHINGTON AVE\""},
      {"out.st2", "out.st3", 300, "name 0: \"XASHINGTON AVE\" in the set, \"WASHINGTON AVE\""},
      {"out.st3", "out.st2", 300 + 16, "address 0 left_tag1: \"X\" in the set, \"N\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    ScratchDir dir;
    convert_sample(dir);
    ASSERT_EQ(std::remove(dir.file(c.missing).c_str()), 0);
    ProgramRun run = compare(dir);
    EXPECT_EQ(run.err, std::string("stinfo: ") + c.missing +
                           ": missing from the set: cannot open: no such file\n");
    EXPECT_EQ(run.out,
              "out: no differences from the translation of springfield.st in the files that "
              "could be read, beyond the conversion's rules, but 1 problem in the set\n" +
                  std::string(kSampleChanges));
    EXPECT_EQ(run.status, 1);
    change_byte(dir.file(c.changed), c.offset, 'X');
    run = compare(dir);
    EXPECT_EQ(run.out, std::string(c.difference) +
                           " from the old file\n"
                           "1 difference between out and the translation of springfield.st, and "
                           "1 problem in the set\n" +
                           kSampleChanges);
    EXPECT_EQ(run.status, 1);
  }
}

// A set with fewer address records than segments: the old file tells
// whether it had fewer too or the conversion ended Incomplete.
TEST(StinfoCompare, FewerAddressRecordsAreExplainedByTheOldFile) {
  ScratchDir dir;
  convert_sample(dir);
  Bytes st2 = read_whole_file(dir.file("out.st2"));
  // Cuts at a record boundary, 300 + 34 * 47 = 1898 bytes, so the file is shorter by whole records
  // and has no broken one at its end.
  st2.resize(300 + 34 * 47);  // 47 of the 50 records
  write_whole_file(dir.file("out.st2"), st2);
  ProgramRun run = compare(dir);
  // The three lost records make two differences, not four: one for the count and one line for the
  // run 47 to 49. The note is not counted.
  EXPECT_EQ(run.out,
            "note: out.st2: fewer address records than segments, though the old file has one for "
            "every segment: the conversion that wrote the set ended Incomplete\n"
            "address count: 47 in the set, 50 from the old file\n"
            "addresses 47 to 49: missing from the set\n"
            "2 differences between out and the translation of springfield.st\n" +
                std::string(kSampleChanges));
  EXPECT_EQ(run.status, 1);

  // The old file itself has 47: the set is its translation.
  Bytes old = read_whole_file(dir.file("springfield.st"));
  // The address records stand at the end of the old file, so cutting 60 bytes takes away the same
  // last three that the set lacks. The set is not converted again.
  old.resize(old.size() - 60);  // three records of 20 bytes
  write_whole_file(dir.file("springfield.st"), old);
  run = compare(dir);
  // The list of changes is worked out from the shortened old file: the dropped records held one of
  // the 3 empty tags and two of the 48 changed ranges, which leaves 2 and 46. The 50 segments
  // against 47 records give the last line.
  EXPECT_EQ(run.out,
            "note: out.st2: fewer address records than segments, as the old file has\n"
            "out is the translation of springfield.st: no differences beyond the conversion's "
            "rules\n"
            "change: blanks removed from tag 1 or tag 3 in 5 records, and 2 empty tags written as "
            "\".\"\n"
            "change: the address rule (one range becomes a left and a right one, the smaller end "
            "raised by one) changed the ends of 46 records\n"
            "change: the seven numbers of the parameter line after the first: not carried\n"
            "change: 3 segments without an address record\n");
  EXPECT_EQ(run.status, 0);
}

}  // namespace

namespace {

// One document: the verdict, the differences and the changes list.
TEST(StinfoCompare, JsonHoldsTheVerdictTheDifferencesAndTheChanges) {
  ScratchDir dir;
  convert_sample(dir);
  change_byte(dir.file("out.st3"), 300, 'X');
  const ProgramRun run = compare(dir, {"--json"});
  EXPECT_EQ(run.status, 1);
  const nlohmann::json document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["old"], "springfield.st");
  EXPECT_EQ(document["set"], "out");
  EXPECT_EQ(document["verdict"], "differences");
  EXPECT_EQ(document["differences"],
            nlohmann::json::array(
                {"name 0: \"XASHINGTON AVE\" in the set, \"WASHINGTON AVE\" from the old file"}));
  // Collects only the rule names, in document order. The check on entry 1 further down relies on
  // that order, where address_ranges_split comes second.
  std::vector<std::string> rules;
  for (const nlohmann::json& change : document["conversion_changes"]) {
    rules.push_back(change["rule"]);
  }
  EXPECT_EQ(rules, (std::vector<std::string>{"tag_blanks_removed", "address_ranges_split",
                                             "parameters_not_carried"}));
  EXPECT_EQ(document["conversion_changes"][1]["count"], 48);
}

// A folder converted as the README's loop does it, each old file against
// the set of its base name: one unchanged, one with a changed record in
// a set spelt in another letter case, one damaged, one missing.
TEST(StinfoCompare, AFolderInOneCommand) {
  ScratchDir dir;
  ASSERT_EQ(::mkdir(dir.file("old").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.file("new").c_str(), 0700), 0);
  const Bytes sample = read_whole_file(SAMPLE_FILE);
  // The endings differ in letter case on purpose: .st, .ST and .St must all be taken as old files,
  // while notes.txt must stay out of the count of 4.
  for (const char* name : {"a.st", "B.ST", "c.St", "d.st"}) {
    write_whole_file(dir.file(std::string("old/") + name), sample);
  }
  write_text_file(dir.file("old/notes.txt"), "not a street file\n");
  // d.st is left out, so it has no set. B.ST is converted to new/b, so its set can be found only
  // if letter case is ignored in the base name.
  for (const char* names : {"old/a\nnew/a\n", "old/B\nnew/b\n", "old/c\nnew/c\n"}) {
    ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), names).status, 0);
  }
  change_byte(dir.file("new/b.st3"), 300, 'X');
  Bytes st1 = read_whole_file(dir.file("new/c.st1"));
  // 200 bytes end inside the 300-byte header, so this st1 cannot be read, while the st2 and st3 of
  // the same set still can.
  st1.resize(200);
  write_whole_file(dir.file("new/c.st1"), st1);

  const ProgramRun run = run_program_args(STINFO_PROGRAM, dir.path(), {"--compare", "old", "new"});
  // B.ST comes before a.st because capitals sort first. The changes are summed over the four old
  // files, d.st included though it has no set: 4 * 5 = 20 records, 4 * 3 = 12 empty tags, 4 * 48 =
  // 192 ranges.
  EXPECT_EQ(run.out,
            "old/B.ST: 1 difference\n"
            "old/a.st: no differences\n"
            "old/c.St: no differences in the files that could be read, 1 problem in the set\n"
            "old/d.st: no set\n"
            "4 old files in old: 1 without differences, 2 with differences or problems, 1 "
            "without a set\n"
            "change: blanks removed from tag 1 or tag 3 in 20 records, and 12 empty tags written "
            "as \".\"\n"
            "change: the address rule (one range becomes a left and a right one, the smaller end "
            "raised by one) changed the ends of 192 records\n"
            "change: the seven numbers of the parameter line after the first, not all zero: not "
            "carried, in 4 files\n");
  EXPECT_EQ(run.err,
            "stinfo: new/c.st1: truncated header: the file ends at byte 200, inside bytes 0 to "
            "299\n");
  // A missing set counts as a difference, as diff -r counts a file on one
  // side only.
  EXPECT_EQ(run.status, 1);

  const ProgramRun json =
      run_program_args(STINFO_PROGRAM, dir.path(), {"--compare", "--json", "old", "new"});
  EXPECT_EQ(json.status, 1);
  const nlohmann::json document = nlohmann::json::parse(json.out);
  std::vector<std::string> verdicts;
  for (const nlohmann::json& pair : document["pairs"]) {
    verdicts.push_back(pair["verdict"]);
  }
  // Same order as the text: B.ST, a.st, c.St, d.st. The damaged set of c.St has the verdict
  // "differences" although its text line says that none were found in the readable files.
  EXPECT_EQ(verdicts,
            (std::vector<std::string>{"differences", "translation", "differences", "no set"}));
  // The set is given as it is spelt in the new folder, not as the old file's B; a pair without a
  // set holds null instead of a name.
  EXPECT_EQ(document["pairs"][0]["set"], "new/b");
  EXPECT_TRUE(document["pairs"][3]["set"].is_null());
  EXPECT_EQ(document["conversion_changes"][1]["count"], 192);

  // A file the translator refuses makes the folder's status 2.
  write_text_file(dir.file("old/e.st"), "Streets of nowhere");
  // The other pairs still have their differences, which alone would give status 1, so the 2 shows
  // that a refused file outranks them. Its line stands in the list on standard output with the
  // rest.
  const ProgramRun refused =
      run_program_args(STINFO_PROGRAM, dir.path(), {"--compare", "old", "new"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("old/e.st: a file the translator refuses\n"), std::string::npos)
      << refused.out;
}

}  // namespace

namespace {

// Two sets, as before and after an editing session: "out" as the
// translator wrote it and "edited", a copy changed byte by byte.
class StinfoCompareSets : public ::testing::Test {
 protected:
  void SetUp() override {
    convert_sample(dir_);
    for (const char* ext : {".st1", ".st2", ".st3"}) {
      write_whole_file(dir_.file(std::string("edited") + ext),
                       read_whole_file(dir_.file(std::string("out") + ext)));
    }
  }
  ProgramRun compare_sets(const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--compare", "out", "edited"};
    args.insert(args.end(), more.begin(), more.end());
    return run_program_args(STINFO_PROGRAM, dir_.path(), args);
  }
  ScratchDir dir_;
};

TEST_F(StinfoCompareSets, EveryChangedFieldByRecordAndNoConversionRule) {
  ProgramRun run = compare_sets();
  EXPECT_EQ(run.out, "out and edited are the same, field by field\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);

  change_byte(dir_.file("edited.st1"), 300 + 14 * 17 + 12, 0x01);  // segment 17's flags
  change_byte(dir_.file("edited.st2"), 300 + 34 * 3, 0x92);        // address 3 left_from
  change_byte(dir_.file("edited.st3"), 300 + 30 * 5, 'K');         // name 5
  change_byte(dir_.file("edited.st3"), 300 + 30 * 6 + 20, 'Q');    // behind name 6's end
  run = compare_sets();
  EXPECT_EQ(run.out,
            "segment 17 flags: 0x0313 in out, 0x0301 in edited\n"
            "address 3 left_from: 401 in out, 402 in edited\n"
            "name 5: \"JACKSON AVE\" in out, \"KACKSON AVE\" in edited\n"
            "3 differences between out and edited\n");
  EXPECT_EQ(run.status, 1);

  // Named by any of their files, and in the other order.
  run = run_program_args(STINFO_PROGRAM, dir_.path(),
                         {"--compare", "--limit", "1", "edited.st2", "out.st1"});
  EXPECT_EQ(run.out,
            "segment 17 flags: 0x0301 in edited, 0x0313 in out\n"
            "... and 2 more\n"
            "3 differences between edited and out\n");
  EXPECT_EQ(run.status, 1);
}

// Records on one side only are one line for the run of them; a file of
// a set that is missing is said once, and the rest compared.
TEST_F(StinfoCompareSets, RecordsOnOneSideAndAMissingFile) {
  Bytes st2 = read_whole_file(dir_.file("edited.st2"));
  st2.resize(300 + 34 * 47);  // 47 of the 50 records
  write_whole_file(dir_.file("edited.st2"), st2);
  ProgramRun run = compare_sets();
  EXPECT_EQ(run.out,
            "address count: 50 in out, 47 in edited\n"
            "addresses 47 to 49: in out, not in edited\n"
            "2 differences between out and edited\n");
  EXPECT_EQ(run.status, 1);

  ASSERT_EQ(std::remove(dir_.file("edited.st2").c_str()), 0);
  run = compare_sets();
  EXPECT_EQ(run.err, "stinfo: edited.st2: missing from the set: cannot open: no such file\n");
  EXPECT_EQ(run.out,
            "out and edited: no differences in the files that could be read, but 1 problem in "
            "edited\n");
  EXPECT_EQ(run.status, 1);
}

// A byte the translator writes as zero is no field but a problem, which
// the verdict counts beside standard error's line.
TEST_F(StinfoCompareSets, AProblemOfEitherSetIsInTheVerdict) {
  change_byte(dir_.file("edited.st1"), 120, 0x01);
  change_byte(dir_.file("out.st3"), 54, 0x01);
  const ProgramRun run = compare_sets();
  EXPECT_EQ(run.out,
            "out and edited are the same, field by field, but 1 problem in out and 1 problem in "
            "edited\n");
  EXPECT_EQ(run.err,
            "stinfo: out.st3: 1 header byte outside the fields is not 0: offset 54\n"
            "stinfo: edited.st1: 1 header byte outside the fields is not 0: offset 120\n");
  EXPECT_EQ(run.status, 1);
}

TEST_F(StinfoCompareSets, JsonHoldsTheVerdictAndTheDifferences) {
  const struct {
    const char* second;
    int status;
    const char* verdict;
    std::size_t differences;
  } cases[] = {
      {"edited", 0, "same", 0},
      {"none", 2, "no set", 0},
  };
  for (const auto& c : cases) {
    const ProgramRun run =
        run_program_args(STINFO_PROGRAM, dir_.path(), {"--compare", "--json", "out", c.second});
    EXPECT_EQ(run.status, c.status) << c.second;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["first"], "out");
    EXPECT_EQ(document["second"], c.second);
    EXPECT_EQ(document["verdict"], c.verdict);
    EXPECT_EQ(document["status"], c.status);
    EXPECT_EQ(document["differences"].size(), c.differences);
  }
  change_byte(dir_.file("edited.st3"), 300, 'X');
  change_byte(dir_.file("edited.st1"), 120, 0x01);
  const nlohmann::json document = nlohmann::json::parse(compare_sets({"--json"}).out);
  EXPECT_EQ(document["verdict"], "differences");
  EXPECT_EQ(document["differences"],
            nlohmann::json::array({"name 0: \"WASHINGTON AVE\" in out, \"XASHINGTON AVE\" in "
                                   "edited"}));
  EXPECT_EQ(document["first_problems"], 0);
  EXPECT_EQ(document["second_problems"], 1);
}

// OLD names an old file where one is there by that name, else a set; an
// old file as NEW is refused with what to do instead.
TEST_F(StinfoCompareSets, WhichOfTheTwoIsAnOldFile) {
  write_whole_file(dir_.file("out.st"), read_whole_file(SAMPLE_FILE));
  ProgramRun run = run_program_args(STINFO_PROGRAM, dir_.path(), {"--compare", "out", "edited"});
  EXPECT_TRUE(run.out.starts_with("edited is the translation of out: no differences")) << run.out;
  EXPECT_EQ(run.status, 0);
  run = run_program_args(STINFO_PROGRAM, dir_.path(), {"--compare", "out.st1", "edited"});
  EXPECT_EQ(run.out, "out and edited are the same, field by field\n");

  const struct {
    std::string first;
    std::string second;
    std::string err;
  } refused[] = {
      {"edited", "springfield.st",
       "stinfo: springfield.st: an old file, not a set: name the old file first (stinfo "
       "--compare springfield.st edited)\n"},
      {"out.st", "springfield",
       "stinfo: springfield: an old file, not a set: --compare takes an old file and a set, or "
       "two sets; convert both with v2to3 and compare the sets\n"},
  };
  for (const auto& c : refused) {
    for (const bool json : {false, true}) {
      std::vector<std::string> args = {"--compare", c.first, c.second};
      if (json) {
        args.push_back("--json");
      }
      run = run_program_args(STINFO_PROGRAM, dir_.path(), args);
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.status, 2);
    }
  }
}

}  // namespace
