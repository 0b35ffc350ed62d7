#pragma once

// What the conversion of an old file changes or drops of what the file
// holds, rule by rule, with counts: facts about the file and the rules,
// not problems. One table of words serves the summary, the comparison and
// the JSON; a rule the file gives nothing to is left out.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "inspector/common/street_content.h"

namespace stinfo::report {

// The counts behind the list, for one old file or summed over several.
struct ConversionCounts {
  std::int64_t files = 0;              // old files counted
  std::int64_t tag2_records = 0;       // address records with a tag 2 not empty
  std::int64_t blank_records = 0;      // records with blanks in tag 1 or tag 3
  std::int64_t empty_tags = 0;         // tags 1 and 3 written as "."
  std::int64_t full_tag_records = 0;   // records with a tag 1 or tag 3 cut one shorter
  std::int64_t long_names = 0;         // names cut to 29 characters
  std::int64_t return_titles = 0;      // titles cut at their carriage return
  std::int64_t long_titles = 0;        // titles cut to 84 characters
  std::int64_t long_title_length = 0;  // the length, for one file
  std::int64_t range_records = 0;      // records whose ends the address rule changed
  std::int64_t merged_kind_segments = 0;
  std::uint16_t merged_kinds = 0;  // bit k: old kind k (3 to 15) occurs
  std::int64_t dropped_bit_segments = 0;
  std::int64_t parameter_files = 0;  // parameter lines with a later number not zero
  std::int64_t one_segment_files = 0;
  std::int64_t segments_without_address = 0;
  std::int64_t unused_addresses = 0;
};

// One entry of the list: the rule's key, its count, and its words.
struct ConversionChange {
  const char* key;
  std::int64_t count;
  std::string text;
  // A second number of the same rule, under its own key; none when null.
  const char* second_key = nullptr;
  std::int64_t second_count = 0;
};

// The counts of an old file the translator reads; none of anything else.
ConversionCounts conversion_counts(const common::StreetContent& old);
void add_counts(ConversionCounts& total, const ConversionCounts& more);

std::vector<ConversionChange> conversion_changes(const ConversionCounts& counts);

// "change: TEXT" lines.
void write_change_lines(const std::vector<ConversionChange>& changes, std::ostream& out);
// The list as a JSON array of {"rule", "count", "text"}, with the second
// number's key after "count" where a rule has one, on one line.
std::string changes_json(const std::vector<ConversionChange>& changes);

}  // namespace stinfo::report
