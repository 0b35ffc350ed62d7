#pragma once

// What the inspector knows of one street database, whichever version it
// came from: the decoded records, the texts of its headers, and every
// problem found while decoding it.
//
// An old street file (version 1.0 or 2.0) fills the old_* tables, a
// version 3.0 set the new_* tables; every output (summary, records, JSON,
// map, comparison, export) reads this and nothing else, so no output ever
// decodes a byte itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/conversion_rules.h"
#include "format/street_file_v2.h"
#include "format/street_set_v3.h"

namespace stinfo::common {

enum class StreetFormat { kOldFile, kNewSet };

// A problem is always about one file: the old file, or one file of a set.
// The text is ready to show (UTF-8, the file's own texts in it through
// quoted_text); the file name is the system's bytes.
struct Finding {
  std::string file;
  std::string text;
};

struct StreetContent {
  StreetFormat format = StreetFormat::kOldFile;
  std::string name;  // the old file, or the set's base name

  // Old file: the header block's text and its fourth word.
  std::string header;
  std::string version;
  // New set: the identity and version texts of .st1, .st2, .st3.
  std::array<std::string, 3> identities;
  std::array<std::string, 3> versions;
  std::array<std::string, 3> set_files;  // the three files' names as looked for

  std::string title;  // old file: cut at its carriage return
  std::optional<double> P1;
  std::int64_t segment_count = 0;  // as the count field says
  std::int64_t name_count = 0;
  std::vector<v2to3::format::SegmentRecordV2> old_segments;
  std::vector<v2to3::format::SegmentRecordV3> new_segments;
  std::vector<std::string> names;
  // The address records of the segments: record i of segment i, for as
  // many segments as have one. Those after the last segment's are counted
  // (address_records), never read.
  std::vector<v2to3::format::AddressRecordV2> old_addresses;
  std::vector<v2to3::format::AddressRecordV3> new_addresses;
  std::int64_t address_records = 0;                           // whole records in the area or .st2
  std::int64_t address_area_bytes = 0;                        // old file
  std::optional<v2to3::format::SegmentBounds> stored_bounds;  // new set
  std::array<bool, 3> set_files_read{};  // new set: each file's header was read

  // Old file: what the translator cuts that the decoded records no longer
  // show. Records whose tag 1 or tag 3 fills its field, names that fill
  // their 30 bytes, the characters of the title block after its carriage
  // return (a line end of CR LF aside), and whether a number of the
  // parameter line after P1 is not zero.
  std::int64_t records_with_full_tags = 0;
  std::int64_t names_without_terminator = 0;
  std::int64_t title_after_return = 0;
  bool parameters_after_p1 = false;

  // True when the translator would refuse the old file or stop reading it.
  bool refused = false;
  // What the translator refuses, fails on or could never have written.
  std::vector<Finding> problems;
  // Worth knowing, but what the translator reads and converts all the same.
  std::vector<Finding> notes;
};

// The number of segments decoded, of either version.
std::size_t segment_total(const StreetContent& content);
v2to3::format::SegmentEnds segment_ends(const StreetContent& content, std::size_t index);
std::uint16_t segment_carried_word(const StreetContent& content, std::size_t index);
// The street name a segment's carried word indexes in the names table, for
// a user who says the file uses it so (nothing in a file says it does);
// null when the word is outside the table, never another name.
const std::string* name_by_carried_word(const StreetContent& content, std::size_t index);
// True when every segment's carried word indexes the names table (and
// there is a segment and a name at all).
bool carried_words_index_names(const StreetContent& content);
// Kind and subkind as the file's own version numbers them.
std::uint16_t segment_kind(const StreetContent& content, std::size_t index);
std::uint16_t segment_subkind(const StreetContent& content, std::size_t index);
std::size_t address_total(const StreetContent& content);

// The smallest box around every end point; none without segments.
std::optional<v2to3::format::SegmentBounds> spanned_bounds(const StreetContent& content);

// "street-v2" or "street-v3".
const char* format_key(const StreetContent& content);
bool has_problems(const StreetContent& content);

// True when the content is a street file read far enough to draw or
// export: an old file the translator reads, or a set whose .st1 has its
// header and identity.
bool is_street_content(const StreetContent& content);

}  // namespace stinfo::common
