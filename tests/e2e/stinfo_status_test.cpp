// What stinfo makes of each condition of a file, in both versions: a note
// for what the translator converts all the same, a problem for what it
// refuses or could never have written, with the status that follows, the
// same for the summary and for the map. What is not read as a street file
// gets no map and no export, and only regular files are read.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "street_file_builder.h"
#include "support/folder_snapshot.h"
#include "support/other_user.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

namespace {

ProgramRun stinfo(const ScratchDir& dir, const std::vector<std::string>& args) {
  return run_program_args(STINFO_PROGRAM, dir.path(), args);
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

V2StreetFile three_segments() {
  V2StreetFile f;
  f.title = "Three\r\n";
  f.segments = {{0, 100, 0, 0, 0, 0x0000}, {0, 0, 0, 100, 0, 0x0001}, {5, 50, 5, 50, 0, 0x0002}};
  f.names = {"ELM ST"};
  f.addresses = {{100, "N", 198, "", "ST"}, {1, "E", 99, "", "AVE"}, {0, "", 0, "", ""}};
  return f;
}

// The start of a PNG picture, long enough to pass for any header.
Bytes png_bytes() {
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes b(600, 0);
  std::copy(std::begin(signature), std::end(signature), b.begin());
  return b;
}

void write_old(const ScratchDir& dir, const V2StreetFile& f) {
  write_whole_file(dir.file("in.st"), build_v2_street_file(f));
}

// The set "in" the translator makes of in.st (its status is not asked:
// an old file with fewer address records ends Incomplete).
void convert(const ScratchDir& dir) {
  (void)run_program(V2TO3_PROGRAM, dir.path(), "in\nin\n");
  ASSERT_TRUE(file_present(dir.file("in.st1")));
}

void append(const std::string& path, std::size_t bytes) {
  Bytes b = read_whole_file(path);
  b.resize(b.size() + bytes, 0);
  write_whole_file(path, b);
}

void poke(const std::string& path, std::size_t offset, unsigned char value) {
  Bytes b = read_whole_file(path);
  b[offset] = value;
  write_whole_file(path, b);
}

TEST(StinfoStatus, EachConditionHasOneClassInBothVersions) {
  const struct {
    const char* name;
    std::function<void(const ScratchDir&)> make;
    const char* input;
    std::string line;  // in the summary
    int status;        // of the summary
    int map_status;    // of --svg: 2 when no map can be made
  } cases[] = {
      // Old files: what the translator converts completely is a note, or
      // one of the conversion's changes.
      {"old, fewer records",
       [](const ScratchDir& d) {
         V2StreetFile f = three_segments();
         f.addresses.pop_back();
         write_old(d, f);
       },
       "in.st", "change: 1 segment without an address record\n", 0, 0},
      {"old, more records",
       [](const ScratchDir& d) {
         V2StreetFile f = three_segments();
         f.addresses.push_back({});
         write_old(d, f);
       },
       "in.st", "change: 1 address record after the last segment's, not used\n", 0, 0},
      {"old, partial last record",
       [](const ScratchDir& d) {
         V2StreetFile f = three_segments();
         f.address_tail = Bytes(7, 'x');
         write_old(d, f);
       },
       "in.st",
       "note: in.st: the address area of 67 bytes ends in a partial record of 7 bytes, "
       "which the conversion does not use\n",
       0, 0},
      {"old, title without terminator",
       [](const ScratchDir& d) {
         V2StreetFile f = three_segments();
         f.title = std::string(100, 'T');
         write_old(d, f);
       },
       "in.st", "note: in.st: title block has no terminator\n", 0, 0},
      // Old files: what the translator refuses is a problem, and no map.
      {"old, another version",
       [](const ScratchDir& d) {
         V2StreetFile f = three_segments();
         f.header = "Street File Version 3.0";
         write_old(d, f);
       },
       "in.st",
       "problem: in.st: another version: the header's fourth word is \"3.0\", not 1.0 "
       "or 2.0\n",
       1, 2},
      {"old, cut in its segment table",
       [](const ScratchDir& d) {
         Bytes b = build_v2_street_file(three_segments());
         b.resize(120);
         write_whole_file(d.file("in.st"), b);
       },
       "in.st", "problem: in.st: truncated segment table of 3 segments: the file ends at byte 120",
       1, 2},
      {"a picture named as an old file",
       [](const ScratchDir& d) { write_whole_file(d.file("in.st"), png_bytes()); }, "in.st",
       "problem: in.st: not a street file: the header's first word is \"\\x89PNG\", not "
       "\"Street\"\n",
       1, 2},
      // Sets: fewer records is what the translator writes from such an
      // old file, or when it ends Incomplete.
      {"set, fewer records",
       [](const ScratchDir& d) {
         V2StreetFile f = three_segments();
         f.addresses.pop_back();
         write_old(d, f);
         convert(d);
       },
       "in",
       "note: in.st2: 2 address records for 3 segments: the last segments have none, as "
       "when the old file has fewer address records or the conversion ended Incomplete\n",
       0, 0},
      // Sets: what the translator could never have written is a problem,
      // though the map can be drawn.
      {"set, more records",
       [](const ScratchDir& d) {
         write_old(d, three_segments());
         convert(d);
         append(d.file("in.st2"), 34);
       },
       "in", "problem: in.st2: 4 address records for 3 segments: more records than segments\n", 1,
       1},
      {"set, wrong identity",
       [](const ScratchDir& d) {
         write_old(d, three_segments());
         convert(d);
         poke(d.file("in.st3"), 11, '1');
       },
       "in", "problem: in.st3: identity \"STREET FILE1\", not \"STREET FILE3\"\n", 1, 1},
      {"set, size not its header's",
       [](const ScratchDir& d) {
         write_old(d, three_segments());
         convert(d);
         append(d.file("in.st3"), 30);
       },
       "in",
       "problem: in.st3: file size 360 does not match its header: 1 name of 30 bytes takes "
       "330 bytes\n",
       1, 1},
      // A set whose segment file is a picture is no street file to draw.
      {"a picture named as a set's segment file",
       [](const ScratchDir& d) {
         write_old(d, three_segments());
         convert(d);
         write_whole_file(d.file("in.st1"), png_bytes());
       },
       "in", "problem: in.st1: identity \"\\x89PNG\\x0d\\x0a\\x1a\\x0a\", not \"STREET FILE1\"\n",
       1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    c.make(dir);
    const ProgramRun summary = stinfo(dir, {c.input});
    EXPECT_TRUE(contains(summary.out, c.line)) << summary.out;
    EXPECT_EQ(summary.status, c.status);
    EXPECT_EQ(contains(summary.out, "problem: "), c.status == 1) << summary.out;
    const ProgramRun map = stinfo(dir, {"--svg", "map.svg", c.input});
    EXPECT_EQ(map.status, c.map_status) << map.err;
    EXPECT_EQ(file_present(dir.file("map.svg")), c.map_status != 2);
    if (c.map_status == 2) {
      EXPECT_TRUE(contains(map.err, "not read as a street file, so no output is written\n"))
          << map.err;
      // No export either, whether or not this build can export.
      const ProgramRun gis = stinfo(dir, {"--export", "out.geojson", c.input});
      EXPECT_EQ(gis.status, 2);
      EXPECT_TRUE(contains(gis.err, "not read as a street file, so no output is written\n"))
          << gis.err;
      EXPECT_FALSE(file_present(dir.file("out.geojson")));
    }
  }
}

// A FIFO, a device or a folder is never read, whatever is asked of it.
TEST(StinfoStatus, OnlyRegularFilesAreRead) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.file("pipe.st").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(dir.file("folder.st").c_str(), 0700), 0);
  const struct {
    const char* input;
    const char* why;
  } cases[] = {
      {"pipe.st", "it is a FIFO, not a regular file"},
      {"/dev/zero", "it is a device, not a regular file"},
      {"folder.st", "it is a folder"},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{c.input}, {"--json", c.input}, {"--svg", "m.svg", c.input}}) {
      const ProgramRun run = stinfo(dir, args);
      EXPECT_EQ(run.status, 2) << c.input;
      EXPECT_EQ(run.err, std::string("stinfo: ") + c.input + ": cannot read: " + c.why + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_FALSE(file_present(dir.file("m.svg")));
    }
  }
}

// The words of the errors the system gives in its own text elsewhere: a
// socket opened as the input, and an OUT whose folder is a link loop.
TEST(StinfoStatus, TheSystemsErrorsInTheProgramsOwnWords) {
  ScratchDir dir;
  write_whole_file(dir.file("in.st"), read_whole_file(SAMPLE_FILE));
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir.file("sock.st");
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  ASSERT_EQ(::symlink("loop", dir.file("loop").c_str()), 0);
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"sock.st"}, "stinfo: sock.st: cannot open: no such device or address\n"},
      {{"--svg", "loop/map.svg", "in.st"},
       "stinfo: loop/map.svg: cannot write the map: too many symbolic links\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = stinfo(dir, c.args);
    EXPECT_EQ(run.status, 2) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// A file of the set that is there but cannot be read is an input all the
// same: reported as unreadable, not missing, and no output is made of the
// set, nor may one replace it. As root the run is user nobody's
// (support/other_user.h), in a folder of that user's.
TEST(StinfoStatus, AnUnreadableFileOfTheSetIsAnInputThatNoOutputReplaces) {
  ScratchDir bin;
  const std::string program = copy_open_to_all(STINFO_PROGRAM, bin);
  ScratchDir dir;
  write_old(dir, three_segments());
  convert(dir);
  // The unreadable file under a map's name too.
  ASSERT_EQ(::link(dir.file("in.st2").c_str(), dir.file("st2-too.svg").c_str()), 0);
  ASSERT_EQ(::chmod(dir.file("in.st2").c_str(), 0), 0);
  const ProcessOptions options = as_nobody_when_root();
  if (options.user_id >= 0) {
    ASSERT_EQ(::chown(dir.path().c_str(), static_cast<uid_t>(options.user_id),
                      static_cast<gid_t>(options.group_id)),
              0);
  }
  const auto run = [&](std::vector<std::string> args) {
    ProcessOptions o = options;
    o.args = std::move(args);
    return run_program_with(program, dir.path(), "", o);
  };
  const ProgramRun summary = run({"in"});
  EXPECT_EQ(summary.status, 1);
  EXPECT_TRUE(
      contains(summary.out, "problem: in.st2: unreadable: cannot open: permission denied\n"))
      << summary.out;
  EXPECT_FALSE(contains(summary.out, "missing")) << summary.out;
  const auto before = snapshot_folder(dir.path());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--svg", "st2-too.svg", "--overwrite", "in"},
        {"--svg", "map.svg", "in"},
        {"--html", "map.html", "in.st1"},
        {"--export", "map.gpkg", "in"}}) {
    const ProgramRun output = run(args);
    EXPECT_EQ(output.status, 2) << args[1];
    EXPECT_TRUE(contains(output.err,
                         "stinfo: in.st2: a file of the set that cannot be read, so no output "
                         "is written\n"))
        << output.err;
    EXPECT_EQ(snapshot_folder(dir.path()), before) << args[1];
  }
}

}  // namespace
