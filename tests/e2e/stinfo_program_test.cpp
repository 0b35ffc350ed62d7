// Runs of the built stinfo: help and version, usage errors, the summary
// and records of the sample and of its translation, the JSON of a built
// file and of the set the translator writes from it, and damaged inputs.

#include <gtest/gtest.h>
#include <CLI/Version.hpp>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "e2e/sample_changes.h"
#include "street_file_builder.h"
#include "support/help_words.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

// Runs stinfo with the scratch folder as its working folder, so the relative names in the tests
// resolve there and come back in the messages exactly as they were typed. Each argument is an
// element of its own, which lets a test pass an empty one.
ProgramRun stinfo(const ScratchDir& dir, const std::vector<std::string>& args) {
  return run_program_args(STINFO_PROGRAM, dir.path(), args);
}

// Gives the translator its two names, one to a line: a base name without .st such as "two", then
// the base name of the set to write. The ASSERT returns from this helper only, so after a failed
// translation the calling test still runs on and its later checks fail too.
void convert(const ScratchDir& dir, const std::string& in, const std::string& out) {
  ASSERT_EQ(run_program(V2TO3_PROGRAM, dir.path(), in + "\n" + out + "\n").status, 0);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// CLI11 from 2.6 on wraps the footer's paragraphs itself and ends each of
// their lines, and of the options' words, in a blank; before, it prints
// them as stinfo wrote them.
constexpr bool kCli11WrapsParagraphs = CLI11_VERSION_MAJOR > 2 ||
                                       (CLI11_VERSION_MAJOR == 2 && CLI11_VERSION_MINOR >= 6);

// Checks the help by fragments rather than as a whole, because its layout depends on the CLI11
// version, while the version line is compared in full.
TEST(StinfoProgram, HelpAndVersion) {
  ScratchDir dir;
  const ProgramRun help = stinfo(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  // The usage line: "Usage: stinfo [OPTIONS]..." before CLI11 2.6, without
  // "Usage:" from 2.6 on.
  for (const char* part :
       {"stinfo [OPTIONS] [FILE...]", "--records", "--json", "--compare OLD.st NEW", "--limit N",
        "--svg", "--export", "stinfo springfield.st", "issue tracker"}) {
    EXPECT_TRUE(contains(help.out, part)) << part;
  }
  // The exit statuses as the man page (docs/stinfo.1) says them.
  const std::string statuses =
      "Exit status: 0 the file is sound (or the files compared agree), 1 problems or\n"
      "differences found, 2 a usage error, a file that cannot be read or written, or\n"
      "an output asked of what is not read as a street file.\n";
  // Where CLI11 wraps the footer, its line breaks need not fall where the expected text has them,
  // so both sides are unwrapped before the search. Otherwise the text must appear with exactly
  // these breaks.
  if (kCli11WrapsParagraphs) {
    EXPECT_TRUE(contains(unwrapped(help.out), unwrapped(statuses))) << help.out;
  } else {
    EXPECT_TRUE(contains(help.out, statuses)) << help.out;
  }
  // Every line fits a terminal of 80 columns (its words, where CLI11 ends
  // the line in a blank).
  std::size_t from = 0;
  // Walks the help line by line and measures each line as the half-open range from `from` to
  // `end`, without its newline.
  while (from < help.out.size()) {
    // For a last line without a newline, find gives npos and min brings it back to the size; next
    // is then one past the size and the loop ends.
    std::size_t end = std::min(help.out.find('\n', from), help.out.size());
    const std::size_t next = end + 1;
    // Only the blanks that the wrapping CLI11 adds are forgiven; with an older one a trailing
    // blank counts towards the 80. The test of end against from keeps a line of blanks from being
    // trimmed back into the line before it.
    while (kCli11WrapsParagraphs && end > from && help.out[end - 1] == ' ') {
      --end;
    }
    EXPECT_LE(end - from, 80U) << help.out.substr(from, end - from);
    // next was taken before the trimming, so the walk resumes after the newline and not among the
    // blanks just cut off.
    from = next;
  }
  const ProgramRun version = stinfo(dir, {"--version"});
  EXPECT_EQ(version.out, "stinfo (v2to3) 1.0\n");
  EXPECT_EQ(version.status, 0);
}

// Each usage error and each input that cannot be read: status 2, one
// message naming what is wrong, and nothing on standard output.
TEST(StinfoProgram, UsageErrorsAndUnreadableFilesGiveStatusTwo) {
  ScratchDir dir;
  // a.st is a readable street file, so a case that names it fails for its options and not for its
  // input. The other inputs, such as b and b.st, are not made: the usage error has to be reported
  // ahead of any missing file.
  write_whole_file(dir.file("a.st"), read_whole_file(SAMPLE_FILE));
  // Ends every usage error. The messages on unreadable inputs at the end of the table go without
  // it, although both kinds give status 2.
  const std::string usage = "\nTry 'stinfo --help' for more information.\n";
  // err is the whole of standard error, newline included, and is compared for equality, so a
  // change of wording in stinfo has to be made here too. Some rows call dir.file for a full path,
  // so the scratch folder must exist before the table is built.
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "stinfo: no FILE named" + usage},
      {{"--bogus", "a.st"}, "stinfo: The following argument was not expected: --bogus" + usage},
      {{"a.st", "b.st"},
       "stinfo: one FILE only, not also b.st; to check a set against an old file: --compare "
       "OLD.st NEW" +
           usage},
      {{"--json", "--records", "a.st"}, "stinfo: --records excludes --json" + usage},
      // Each option without the one it belongs to.
      {{"--format", "CSV", "a.st"}, "stinfo: --format needs --export" + usage},
      {{"--srs", "EPSG:3857", "a.st"}, "stinfo: --srs needs --export" + usage},
      {{"--overwrite", "a.st"},
       "stinfo: --overwrite needs an output option: --svg, --html or --export" + usage},
      {{"--limit", "3", "a.st"}, "stinfo: --limit needs --compare" + usage},
      {{"--names-from-carried-word", "a.st"},
       "stinfo: --names-from-carried-word needs an option that shows the segments: --records, "
       "--json, --svg, --html or --export" +
           usage},
      {{"--compare", "--names-from-carried-word", "a.st", "b"},
       "stinfo: --names-from-carried-word names no field of --compare" + usage},
      // --compare is a flag; its two names are the positionals.
      {{"--compare", "a.st"}, "stinfo: --compare needs two files: OLD.st NEW, or two sets" + usage},
      {{"--compare", "a.st", "b", "c"},
       "stinfo: --compare needs two files: OLD.st NEW, or two sets" + usage},
      {{"--compare", "a.st", "b", "--svg", "m.svg"},
       "stinfo: --compare takes two files and no output" + usage},
      {{"--limit", "abc", "--compare", "a.st", "b"},
       "stinfo: --limit: a count of 0 or more, not abc" + usage},
      {{"--limit", "-1", "--compare", "a.st", "b"},
       "stinfo: --limit: a count of 0 or more, not -1" + usage},
      {{"--limit", "99999999999999999999999", "--compare", "a.st", "b"},
       "stinfo: --limit: a count of 0 or more, not 99999999999999999999999" + usage},
      // An empty OUT names no file.
      {{"--svg", "", "a.st"}, "stinfo: --svg: an empty OUT names no file" + usage},
      {{"--export", "", "a.st"}, "stinfo: --export: an empty OUT names no file" + usage},
      {{"--html", "", "a.st"}, "stinfo: --html: an empty OUT names no file" + usage},
      // Two outputs into one file, however the name is spelt.
      {{"--svg", "map.x", "--html", "./map.x", "a.st"},
       "stinfo: --svg and --html name one OUT, map.x" + usage},
      {{"--html", "map.x", "--export", "map.x", "--overwrite", "a.st"},
       "stinfo: --html and --export name one OUT, map.x" + usage},
      // Or into a file the export writes beside its OUT.
      {{"--export", "k.shp", "--svg", "k.shx", "--overwrite", "a.st"},
       "stinfo: --svg: k.shx is one of the files --export k.shp writes" + usage},
      {{"--export", "q.csv", "--html", "./q_names.csv", "a.st"},
       "stinfo: --html: ./q_names.csv is one of the files --export q.csv writes" + usage},
      // The same folder spelt another way.
      {{"--export", "q.shp", "--svg", dir.file("q.dbf"), "a.st"},
       "stinfo: --svg: " + dir.file("q.dbf") + " is one of the files --export q.shp writes" +
           usage},
      // An output whose name says another format.
      {{"--svg", "map.png", "a.st"},
       "stinfo: --svg writes an SVG map, not a PNG image: map.png ends in .png; name it with .svg" +
           usage},
      {{"--svg", "map.PDF", "a.st"},
       "stinfo: --svg writes an SVG map, not a PDF document: map.PDF ends in .PDF; name it with "
       ".svg" +
           usage},
      {{"--html", "map.svg", "a.st"},
       "stinfo: --html writes an HTML page, not an SVG map: map.svg ends in .svg; name it with "
       ".html" +
           usage},
      {{"--html", "x.gpkg", "a.st"},
       "stinfo: --html writes an HTML page, not a GeoPackage: x.gpkg ends in .gpkg; name it with "
       ".html" +
           usage},
      {{"--svg", "m.json", "a.st"},
       "stinfo: --svg writes an SVG map, not a JSON document: m.json ends in .json; name it with "
       ".svg" +
           usage},
      // Or a street file's, in any letter case.
      {{"--svg", "m.st", "a.st"},
       "stinfo: --svg writes an SVG map, not a street file: m.st ends in .st; name it with .svg" +
           usage},
      {{"--svg", "m.st1", "a.st"},
       "stinfo: --svg writes an SVG map, not a street set's file: m.st1 ends in .st1; name it "
       "with .svg" +
           usage},
      {{"--svg", "m.ST3", "a.st"},
       "stinfo: --svg writes an SVG map, not a street set's file: m.ST3 ends in .ST3; name it "
       "with .svg" +
           usage},
      {{"--html", "m.St2", "a.st"},
       "stinfo: --html writes an HTML page, not a street set's file: m.St2 ends in .St2; name it "
       "with .html" +
           usage},
      {{"--html", "m.ST", "a.st"},
       "stinfo: --html writes an HTML page, not a street file: m.ST ends in .ST; name it with "
       ".html" +
           usage},
      // Inputs that cannot be read.
      {{"missing.st"},
       "stinfo: missing.st: cannot open: no such file (looked for it and a name spelt so apart "
       "from letter case)\n"},
      {{"missing"},
       "stinfo: missing: cannot open: no such file (looked for missing, missing.st, the set "
       "missing.st1, .st2, .st3, and names spelt so apart from letter case)\n"},
      {{"."}, "stinfo: .: cannot read: it is a folder\n"},
      {{"/dev/null"}, "stinfo: /dev/null: cannot read: it is a device, not a regular file\n"},
      {{"gone.st2"}, "stinfo: gone.st2: cannot open: no such file\n"},
  };
  // The cases share one folder. Each is refused before any output is due, so no case should depend
  // on those before it; a new row that succeeds in writing a file would break that.
  for (const auto& c : cases) {
    const ProgramRun run = stinfo(dir, c.args);
    // The expected message is printed with a wrong status because it tells the rows apart; the
    // arguments are not shown.
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// The options stand anywhere around the two names of --compare.
TEST(StinfoProgram, CompareTakesItsNamesWhereverTheOptionsStand) {
  ScratchDir dir;
  write_whole_file(dir.file("a.st"), read_whole_file(SAMPLE_FILE));
  // Writes the set b from a.st, so the two compared inputs are an old file and its own
  // translation.
  convert(dir, "a", "b");
  // The first list spells out its type because the loop takes the element type from it; the bare
  // braced lists after it could not supply one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--compare", "--limit", "3", "a.st", "b"},
        {"a.st", "--compare", "b", "--limit", "3"},
        {"a.st", "b", "--limit=3", "--compare"}}) {
    const ProgramRun run = stinfo(dir, args);
    // The changes that the conversion itself makes are listed in kSampleChanges but do not count
    // as differences, so the status below is 0 and not 1. The limit of 3 does not shorten that
    // list.
    EXPECT_EQ(run.out,
              "b is the translation of a.st: no differences beyond the conversion's "
              "rules\n" +
                  std::string(kSampleChanges))
        << args[0];
    EXPECT_EQ(run.status, 0);
  }
}

// The old file and its set are summarised side by side, so the two expected texts also record what
// the translation keeps and what it renumbers.
TEST(StinfoProgram, SummaryOfTheSampleAndOfItsTranslation) {
  ScratchDir dir;
  write_whole_file(dir.file("springfield.st"), read_whole_file(SAMPLE_FILE));
  const ProgramRun old = stinfo(dir, {"springfield.st"});
  // The whole text is compared, column padding included. The counts must agree with each other:
  // 25, 24 and 1 segments by kind make the 50. The lines of kSampleChanges belong to the old
  // file's summary only and are the same constant that the comparison test expects.
  EXPECT_EQ(old.out,
            "springfield.st\n"
            "format:         old street file (street-v2), version \"2.0\"\n"
            "header:         \"Street File Version 2.0\"\n"
            "title:          \"Springfield Heights - downtown grid\"\n"
            "P1:             0.25\n"
            "segments:       50 (capacity 4001)\n"
            "street names:   11 (capacity 1501)\n"
            "addresses:      50 records for 50 segments\n"
            "spanned bounds: (12000, 12000) to (14000, 13600)\n"
            "kinds:          kind 0: 25 (subkind 0: 20, subkind 2: 5)\n"
            "                kind 1: 24 (subkind 1: 24)\n"
            "                kind 2: 1 (subkind 0: 1)\n"
            "carried words:  all index the street names (see --names-from-carried-word)\n" +
                std::string(kSampleChanges) + "sound: no problems found\n");
  EXPECT_EQ(old.status, 0);
  convert(dir, "springfield", "spring3");
  const ProgramRun set = stinfo(dir, {"spring3"});
  // Kinds 0, 1 and 2 of the old file appear here as 1, 3 and 11, with the same counts and
  // subkinds. The set also has stored bounds, which the old file's summary lacks; here they equal
  // the bounds spanned by the segments.
  EXPECT_EQ(set.out,
            "spring3\n"
            "format:         version 3.0 set (street-v3), spring3.st1, spring3.st2, spring3.st3\n"
            "st1 identity:   \"STREET FILE1\", version \"V3.0\"\n"
            "st2 identity:   \"STREET FILE2\", version \"V3.0\"\n"
            "st3 identity:   \"STREET FILE3\", version \"V3.0\"\n"
            "title:          \"Springfield Heights - downtown grid\"\n"
            "P1:             0.25\n"
            "segments:       50\n"
            "street names:   11\n"
            "addresses:      50 records for 50 segments\n"
            "stored bounds:  (12000, 12000) to (14000, 13600)\n"
            "spanned bounds: (12000, 12000) to (14000, 13600)\n"
            "kinds:          kind 1: 25 (subkind 0: 20, subkind 2: 5)\n"
            "                kind 3: 24 (subkind 1: 24)\n"
            "                kind 11: 1 (subkind 0: 1)\n"
            "carried words:  all index the street names (see --names-from-carried-word)\n"
            "sound: no problems found\n");
  EXPECT_EQ(set.status, 0);
  // Any of the set's files names it too.
  EXPECT_EQ(stinfo(dir, {"spring3.st3"}).out, set.out);
}

// The small file most tests below start from, with values chosen at the edges. Changing one means
// changing the expected records, JSON and problem texts that are worked out from it.
V2StreetFile two_segment_file() {
  V2StreetFile f;
  // Only the part before the line break is the title: the JSON test expects "Two" from both the
  // old file and the set.
  f.title = "Two\r\nrest";
  // The first number is the one reported as p1, 0.5.
  f.parameters = "0.5 1 2 3 4 5 6 7";
  // The order is x1, x2, y1, y2, then the carried word and the attributes, so the first segment
  // runs from (100, 200) to (300, 400). In the attributes the low four bits of each byte count:
  // 0x0302 gives kind 2 and subkind 3, and 0xF0F0 gives 0 and 0. Neither 7 nor 65535 indexes the
  // single name.
  f.segments = {{100, 300, 200, 400, 7, 0x0302}, {-5, 10, -20, 30, 65535, 0xF0F0}};
  f.names = {"\xC4PPELGATAN"};  // Ä in Latin-1
  // The order is first number, tag1, second number, tag2, tag3. The blanks in " S T" are there to
  // show that the old file's records keep them and the translation drops them; the second address
  // is entirely empty.
  f.addresses = {{100, "N", 198, "X", " S T"}, {0, "", 0, "", ""}};
  return f;
}

TEST(StinfoProgram, RecordsInAlignedColumns) {
  ScratchDir dir;
  write_whole_file(dir.file("two.st"), build_v2_street_file(two_segment_file()));
  const ProgramRun run = stinfo(dir, {"--records", "two.st"});
  EXPECT_EQ(run.status, 0);
  // The heading has a single blank after the colon, which tells it from the padded "segments:"
  // line of the summary. If it is absent, substr throws on npos and the test fails there.
  const std::string records = run.out.substr(run.out.find("segments: 2\n"));
  // The coordinates are printed as x1, y1, x2, y2, not in the order the fixture gives them. The
  // attributes are in hexadecimal, and the Latin-1 byte 0xC4 of the name comes out as the two
  // UTF-8 bytes C3 84.
  EXPECT_EQ(records,
            "segments: 2\n"
            " index      x1      y1      x2      y2  carried attributes  kind subkind\n"
            "     0     100     200     300     400        7     0x0302     2       3\n"
            "     1      -5     -20      10      30    65535     0xf0f0     0       0\n"
            "addresses: 2\n"
            " index       first      second tag1   tag2   tag3\n"
            "     0         100         198 \"N\"    \"X\"    \" S T\"\n"
            "     1           0           0 \"\"     \"\"     \"\"\n"
            "street names: 1\n"
            " index name\n"
            "     0 \"\xC3\x84PPELGATAN\"\n");
}

// With --names-from-carried-word each segment shows the name its carried
// word indexes, and a word outside the table shows no name.
TEST(StinfoProgram, NamesFromTheCarriedWordOnTheUsersWord) {
  ScratchDir dir;
  V2StreetFile f = two_segment_file();
  f.names = {"ELM ST", "OAK AVE"};
  // Indexes count from 0, so word 1 picks the second name, OAK AVE, and 2 is the first value past
  // the end of the table.
  f.segments[0].carried_word = 1;
  f.segments[1].carried_word = 2;  // outside the table of two
  write_whole_file(dir.file("two.st"), build_v2_street_file(f));
  const ProgramRun records = stinfo(dir, {"--records", "--names-from-carried-word", "two.st"});
  EXPECT_EQ(records.status, 0);
  // The row of the unnamed segment ends right after its subkind, with no padding and no empty
  // quotes.
  EXPECT_TRUE(contains(records.out,
                       " index      x1      y1      x2      y2  carried attributes  kind subkind "
                       "name\n"
                       "     0     100     200     300     400        1     0x0302     2       3 "
                       "\"OAK AVE\"\n"
                       "     1      -5     -20      10      30        2     0xf0f0     0       "
                       "0\n"))
      << records.out;
  // The summary's line on carried words appears only when each word is an index; one word outside
  // the table is enough to leave it out.
  EXPECT_FALSE(contains(records.out, "carried words:")) << records.out;
  const ProgramRun json = stinfo(dir, {"--json", "--names-from-carried-word", "two.st"});
  const nlohmann::json document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["segments"][0]["name"], "OAK AVE");
  // With the option, a segment without a name still has the key, set to null. Without the option
  // the key is absent altogether, as checked further down.
  EXPECT_TRUE(document["segments"][1]["name"].is_null());
  // The map names it too, in its words; the page carries it in its data.
  const ProgramRun map = stinfo(dir, {"--svg", "-", "--names-from-carried-word", "two.st"});
  // An OUT of "-" sends the map to standard output, which is how the test can search it without a
  // file.
  EXPECT_EQ(map.status, 0);
  EXPECT_TRUE(contains(map.out, "; name OAK AVE</title>")) << map.out;
  EXPECT_FALSE(contains(stinfo(dir, {"--svg", "-", "two.st"}).out, "name OAK AVE"));
  const ProgramRun page = stinfo(dir, {"--html", "-", "--names-from-carried-word", "two.st"});
  EXPECT_EQ(page.status, 0);
  // Only a difference from the page made without the option is checked, not where the name stands
  // in it.
  EXPECT_NE(page.out, stinfo(dir, {"--html", "-", "two.st"}).out);
  // Without the option nothing is named.
  EXPECT_FALSE(
      nlohmann::json::parse(stinfo(dir, {"--json", "two.st"}).out)["segments"][0].contains("name"));
  // When every word is an index, the summary says so and names the option.
  f.segments[1].carried_word = 0;
  write_whole_file(dir.file("two.st"), build_v2_street_file(f));
  EXPECT_TRUE(contains(stinfo(dir, {"two.st"}).out,
                       "\ncarried words:  all index the street names (see "
                       "--names-from-carried-word)\n"));
}

// An old file is found as the translator finds it, and a bare name still
// names a set where there is one.
TEST(StinfoProgram, NamesAreLookedUpAsTheTranslatorLooksThemUp) {
  const std::string none = "cannot open: no such file";
  // Each row is a folder's contents, a name as the user types it and what stinfo should make of
  // it. Rows with two spellings of one name need a file system that tells letter case apart;
  // elsewhere the second file would replace the first.
  const struct {
    std::vector<std::string> files;  // old files made; "SET" the set "S" from the first
    std::string typed;
    std::string first_line;  // of the summary, or the message on standard error
    int status;
  } cases[] = {
      {{"SET"}, "S", "S", 0},
      {{"CHICAGO.ST"}, "CHICAGO", "CHICAGO.ST", 0},
      {{"CHICAGO.ST"}, "chicago.st", "CHICAGO.ST", 0},
      {{"CHICAGO.ST"}, "chicago", "CHICAGO.ST", 0},
      {{"Oakdale.St"}, "OAKDALE", "Oakdale.St", 0},
      {{"plain"}, "plain", "plain", 0},
      // A set and an old file of one base name: the set, and the first
      // line says so.
      {{"S.st", "SET"}, "S", "S (the set; the old file S.st is read by that name)", 0},
      {{"S.st", "SET"}, "S.st", "S.st", 0},
      // Two spellings apart from letter case: only the exact one is found.
      {{"chicago.st", "CHICAGO.ST"}, "chicago", "chicago.st", 0},
      {{"chicago.st", "CHICAGO.ST"},
       "Chicago",
       "stinfo: Chicago: cannot open: two files match Chicago.st apart from letter case "
       "(CHICAGO.ST and chicago.st): rename one of them",
       2},
      {{"chicago.st", "CHICAGO.ST", "Chicago.St"},
       "chicago.ST",
       "stinfo: chicago.ST: cannot open: 3 files match chicago.ST apart from letter case "
       "(CHICAGO.ST, Chicago.St and chicago.st): rename all but one",
       2},
      // A set spelt in another letter case, as --compare of two folders
      // pairs it.
      {{"SET"}, "s", "S", 0},
      {{"SET"}, "s.st2", "stinfo: s.st2: " + none, 2},
      {{},
       "gone",
       "stinfo: gone: " + none +
           " (looked for gone, gone.st, the set gone.st1, .st2, .st3, and names spelt so apart "
           "from letter case)",
       2},
      {{},
       "gone.st",
       "stinfo: gone.st: " + none + " (looked for it and a name spelt so apart from letter case)",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A fresh folder for each row, since a file left from another row could match the typed name
    // apart from letter case.
    ScratchDir dir;
    for (const std::string& name : c.files) {
      if (name == "SET") {
        write_whole_file(dir.file("source.st"), build_v2_street_file(two_segment_file()));
        convert(dir, "source", "S");
        // The old file was needed only to make the set. It is removed so that the folder holds
        // just what the row lists.
        ASSERT_EQ(std::remove(dir.file("source.st").c_str()), 0);
      } else {
        write_whole_file(dir.file(name), build_v2_street_file(two_segment_file()));
      }
    }
    const ProgramRun run = stinfo(dir, {c.typed});
    EXPECT_EQ(run.status, c.status) << run.err;
    // With status 2 the message is on standard error and there is no summary, so the first line is
    // taken from whichever stream should carry it.
    const std::string& shown = c.status == 2 ? run.err : run.out;
    // If there is no newline, find gives npos and the whole text is compared.
    EXPECT_EQ(shown.substr(0, shown.find('\n')), c.first_line);
  }
}

TEST(StinfoProgram, JsonOfABuiltFileAndOfItsTranslation) {
  ScratchDir dir;
  write_whole_file(dir.file("two.st"), build_v2_street_file(two_segment_file()));
  const auto old = nlohmann::json::parse(stinfo(dir, {"--json", "two.st"}).out);
  EXPECT_EQ(old["format"], "street-v2");
  EXPECT_EQ(old["title"], "Two");
  EXPECT_EQ(old["p1"], 0.5);
  // Parsed values are compared, so neither key order nor spacing matters, but a missing or
  // additional key fails. 61680 is 0xF0F0 in decimal.
  EXPECT_EQ(old["segments"][1], nlohmann::json::parse(R"({"x1": -5, "y1": -20, "x2": 10,
      "y2": 30, "carried_word": 65535, "kind": 0, "subkind": 0, "attributes": 61680})"));
  EXPECT_EQ(old["names"], nlohmann::json::parse(R"(["\u00c4PPELGATAN"])"));
  EXPECT_EQ(old["addresses"][0], nlohmann::json::parse(R"({"first": 100, "second": 198,
      "tag1": "N", "tag2": "X", "tag3": " S T"})"));
  // Carried words outside the name table are not reported as problems; both segments of this file
  // have one.
  EXPECT_EQ(old["problems"], nlohmann::json::array());
  // Tags that JSON must escape, and a Latin-1 byte.
  V2StreetFile odd = two_segment_file();
  // In the file these are one byte each: a quotation mark, a backslash, and 0xE9 followed by a
  // tab. Parsing the output proves the escapes valid, and the comparison proves that they give
  // back the same characters, with 0xE9 as U+00E9.
  odd.addresses[1] = {7, "\"", 9, "\\", "\xE9\t"};
  write_whole_file(dir.file("odd.st"), build_v2_street_file(odd));
  EXPECT_EQ(nlohmann::json::parse(stinfo(dir, {"--json", "odd.st"}).out)["addresses"][1],
            nlohmann::json::parse(R"({"first": 7, "second": 9, "tag1": "\"", "tag2": "\\",
      "tag3": "\u00e9\t"})"));

  convert(dir, "two", "new");
  const auto set = nlohmann::json::parse(stinfo(dir, {"--json", "new"}).out);
  EXPECT_EQ(set["format"], "street-v3");
  EXPECT_EQ(set["title"], "Two");
  EXPECT_EQ(set["p1"], 0.5);
  // Old attributes 0x0302 give flags 0x033B (827), 0xF0F0 give 0x0301 (769).
  EXPECT_EQ(set["segments"][0], nlohmann::json::parse(R"({"x1": 100, "y1": 200, "x2": 300,
      "y2": 400, "carried_word": 7, "kind": 11, "subkind": 3, "flags": 827})"));
  EXPECT_EQ(set["segments"][1]["flags"], 769);
  // The bounds span both segments: x from -5 of the second to 300 of the first, y from -20 to 400.
  EXPECT_EQ(set["bounds"], nlohmann::json::parse(R"({"min_x": -5, "min_y": -20,
      "max_x": 300, "max_y": 400})"));
  // Old 100..198: left 101..198, right 102..199; blanks leave the tags.
  EXPECT_EQ(set["addresses"][0], nlohmann::json::parse(R"({"left_from": 101, "left_to": 198,
      "right_from": 102, "right_to": 199, "left_tag1": "N", "right_tag1": "N",
      "left_tag3": "ST", "right_tag3": "ST"})"));
  // An empty old tag is stored in the set as a single full stop, not as an empty string.
  EXPECT_EQ(set["addresses"][1]["left_tag1"], ".");
  EXPECT_EQ(set["names"], old["names"]);
  EXPECT_EQ(set["problems"], nlohmann::json::array());
}

TEST(StinfoProgram, DamagedInputsGiveTheirProblemAndStatusOne) {
  // Each row damages one file and names the input to open, which need not be the damaged one: the
  // wrong identity in new.st3 is found through new.st1. A set that lacks one member is still read
  // as a set with a problem, not refused as a file that cannot be found.
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> damage;
    const char* file;
    const char* problem;
  } cases[] = {
      {"missing st2", [](const ScratchDir& d) { std::filesystem::remove(d.file("new.st2")); },
       "new", "problem: new.st2: missing from the set: cannot open: no such file\n"},
      {"wrong identity",
       [](const ScratchDir& d) {
         Bytes b = read_whole_file(d.file("new.st3"));
         // The identity opens the file and its digit is the twelfth character, at index 11, so
         // "STREET FILE3" becomes "STREET FILE1".
         b[11] = '1';
         write_whole_file(d.file("new.st3"), b);
       },
       "new.st1", "problem: new.st3: identity \"STREET FILE1\", not \"STREET FILE3\"\n"},
      {"short old file",
       [](const ScratchDir& d) {
         Bytes b = read_whole_file(d.file("two.st"));
         // Keeps bytes 0 to 129. The name table starts at byte 128, so just two of its bytes
         // remain and the cut falls inside the table.
         b.resize(130);
         write_whole_file(d.file("two.st"), b);
       },
       "two.st",
       "problem: two.st: truncated street-name table of 1 name: the file ends at byte 130, inside "
       "bytes 128 to 157\n"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    write_whole_file(dir.file("two.st"), build_v2_street_file(two_segment_file()));
    // The translation has to come before the damage, because the first two rows alter files of the
    // set it writes.
    convert(dir, "two", "new");
    c.damage(dir);
    const ProgramRun run = stinfo(dir, {c.file});
    EXPECT_TRUE(contains(run.out, c.problem)) << c.name << ":\n" << run.out;
    // Exactly one problem is expected, so the damage must not set off further reports.
    EXPECT_TRUE(contains(run.out, "1 problem found\n")) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    // Problems found in a file that could be read belong to the report on standard output;
    // standard error stays empty, unlike with status 2.
    EXPECT_EQ(run.err, "") << c.name;
  }
}

}  // namespace
