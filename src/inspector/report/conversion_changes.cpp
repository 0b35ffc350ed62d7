/*
 * Counts what the conversion drops or alters in an old street file and turns those counts into
 * wording. conversion_counts scans one file's decoded content, add_counts folds several results
 * into a total, and conversion_changes runs the rule table over either one. The resulting entries
 * feed both write_change_lines and changes_json, so the text lines and the JSON share their words
 * and order. Past the first step nothing looks at the file again: the words rest on the counts
 * alone, with the number of files choosing between the wording for one file and for a sum.
 */
#include "inspector/report/conversion_changes.h"
#include "inspector/common/count_words.h"

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include "format/conversion_rules.h"
#include "format/street_set_v3.h"

namespace stinfo::report {

namespace {

// True when the tag holds a whitespace character, which the conversion
// removes.
bool has_blank(std::string_view tag) {
  return tag.find_first_of("\t\n\v\f\r ") != std::string_view::npos;
}

// True for a tag with no characters as well as for one of blanks only, since the search finds
// nothing in either. The character set must stay the same as in has_blank. A tag of two spaces
// satisfies both tests, so it counts as a tag with blanks and as an empty one.
bool empty_after_cleaning(std::string_view tag) {
  return tag.find_first_not_of("\t\n\v\f\r ") == std::string_view::npos;
}

// Turns the bit set into a list in ascending order: 0x1008 has bits 3 and 12 set and gives "3,
// 12". Bits 0 to 2 are passed over, because conversion_counts records kinds from 3 up.
std::string old_kinds_text(std::uint16_t kinds) {
  std::string text;
  for (int k = 3; k <= 15; ++k) {
    if ((kinds & (1U << k)) != 0) {
      text += (text.empty() ? "" : ", ") + std::to_string(k);
    }
  }
  return text;
}

// One less than the width of the title field, the same limit expected_translation cuts to. It is
// signed so that it compares directly with the signed title length.
constexpr std::int64_t kTitleKept = static_cast<std::int64_t>(v2to3::format::kSt1TitleSize) - 1;

// The table of rules: each key, its count, and the words of its entry.
struct Rule {
  // Written out as the value of "rule" in the JSON, so a script that selects entries by rule
  // depends on its spelling.
  const char* key;
  // Plain function pointers, so the lambdas in the table cannot capture anything; whatever a rule
  // needs has to be in the counts.
  std::int64_t (*count)(const ConversionCounts&);
  std::string (*words)(const ConversionCounts&);
  // A second number, kept apart from the first in the JSON.
  const char* second_key = nullptr;
  // A positive second number is enough to list the rule, so the words of a rule that has one must
  // also read well when the first count is zero.
  std::int64_t (*second)(const ConversionCounts&) = nullptr;
};

// The order of the table is the order of the entries in every output. A new rule needs its count
// filled in conversion_counts and carried by add_counts as well.
const Rule kRules[] = {
    {"tag2_not_carried", [](const ConversionCounts& c) { return c.tag2_records; },
     [](const ConversionCounts& c) {
       return "tag 2 not empty in " +
              common::count_words(c.tag2_records, "address record", "address records") +
              ": not carried";
     }},
    // The records whose tags lose blanks, and the empty tags written as ".".
    {"tag_blanks_removed", [](const ConversionCounts& c) { return c.blank_records; },
     [](const ConversionCounts& c) {
       std::string empty =
           common::count_words(c.empty_tags, "empty tag", "empty tags") + " written as \".\"";
       // With no blanks removed, the entry is here because of the empty tags, as
       // conversion_changes asks for words only when one of the two numbers is positive. The
       // opposite case, blanks but no empty tags, is handled in the last line.
       if (c.blank_records == 0) {
         return empty;
       }
       const std::string blanks = "blanks removed from tag 1 or tag 3 in " +
                                  common::count_words(c.blank_records, "record", "records");
       return c.empty_tags == 0 ? blanks : blanks + ", and " + empty;
     },
     "empty_tags", [](const ConversionCounts& c) { return c.empty_tags; }},
    {"tags_cut", [](const ConversionCounts& c) { return c.full_tag_records; },
     [](const ConversionCounts& c) {
       return "tags with no terminator in their width, cut one shorter, in " +
              common::count_words(c.full_tag_records, "record", "records");
     }},
    {"names_cut", [](const ConversionCounts& c) { return c.long_names; },
     [](const ConversionCounts& c) {
       return "names with no terminator in their 30 bytes, cut to 29 characters: " +
              std::to_string(c.long_names);
     }},
    {"title_cut_at_return", [](const ConversionCounts& c) { return c.return_titles; },
     [](const ConversionCounts& c) {
       return c.files == 1
                  ? std::string("the title cut at its carriage return")
                  : "titles cut at their carriage return: " + std::to_string(c.return_titles);
     }},
    {"title_cut", [](const ConversionCounts& c) { return c.long_titles; },
     [](const ConversionCounts& c) {
       // The title's length is given for a single file only. A sum over several has no one length
       // to show, so it gives the number of titles cut.
       return c.files == 1
                  ? "the title of " + std::to_string(c.long_title_length) + " characters cut to " +
                        std::to_string(kTitleKept)
                  : "titles longer than " + std::to_string(kTitleKept) + " characters cut to " +
                        std::to_string(kTitleKept) + ": " + std::to_string(c.long_titles);
     }},
    {"address_ranges_split", [](const ConversionCounts& c) { return c.range_records; },
     [](const ConversionCounts& c) {
       return "the address rule (one range becomes a left and a right one, the smaller end "
              "raised by one) changed the ends of " +
              common::count_words(c.range_records, "record", "records");
     }},
    {"old_kinds_merged", [](const ConversionCounts& c) { return c.merged_kind_segments; },
     [](const ConversionCounts& c) {
       // The count takes in every kind from 3 up, so segments that already had kind 12 are part of
       // it.
       return "old kinds 3 to 15 in " +
              common::count_words(c.merged_kind_segments, "segment", "segments") +
              ", all written as kind 12 (old kinds " + old_kinds_text(c.merged_kinds) + ")";
     }},
    {"attribute_bits_dropped", [](const ConversionCounts& c) { return c.dropped_bit_segments; },
     [](const ConversionCounts& c) {
       return "attribute bits 4-7 or 12-15 set in " +
              common::count_words(c.dropped_bit_segments, "segment", "segments") + ": not carried";
     }},
    {"parameters_not_carried", [](const ConversionCounts& c) { return c.parameter_files; },
     [](const ConversionCounts& c) {
       return c.files == 1
                  ? std::string(
                        "the seven numbers of the parameter line after the first: not "
                        "carried")
                  : "the seven numbers of the parameter line after the first, not all zero: not "
                    "carried, in " +
                        common::count_words(c.parameter_files, "file", "files");
     }},
    {"one_segment_box", [](const ConversionCounts& c) { return c.one_segment_files; },
     [](const ConversionCounts& c) {
       // The box itself is part of the text in both cases; only a sum over several files adds how
       // many had one segment.
       return std::string("one segment: the bounds become the fixed box 15000/15000-16000/16000") +
              (c.files == 1 ? ""
                            : ", in " + common::count_words(c.one_segment_files, "file", "files"));
     }},
    {"segments_without_address",
     [](const ConversionCounts& c) { return c.segments_without_address; },
     [](const ConversionCounts& c) {
       return common::count_words(c.segments_without_address, "segment", "segments") +
              " without an address record";
     }},
    {"addresses_not_used", [](const ConversionCounts& c) { return c.unused_addresses; },
     [](const ConversionCounts& c) {
       return common::count_words(c.unused_addresses, "address record", "address records") +
              " after the last segment's, not used";
     }},
};

}  // namespace

// Content that is not an old file, or one that was refused, gives all counts zero, files included,
// and so an empty list of changes.
ConversionCounts conversion_counts(const common::StreetContent& old) {
  ConversionCounts c;
  if (old.format != common::StreetFormat::kOldFile || old.refused) {
    return c;
  }
  c.files = 1;
  for (const v2to3::format::AddressRecordV2& a : old.old_addresses) {
    // A tag 2 of blanks only counts as empty, so it is not reported as lost.
    c.tag2_records += empty_after_cleaning(a.tag2) ? 0 : 1;
    // This counts records while the next line counts tags. A record with tag 1 " " and tag 3 ""
    // adds one to blank_records and two to empty_tags.
    c.blank_records += has_blank(a.tag1) || has_blank(a.tag3) ? 1 : 0;
    c.empty_tags += (empty_after_cleaning(a.tag1) ? 1 : 0) + (empty_after_cleaning(a.tag3) ? 1 : 0);
    // The shared rule is applied instead of being repeated here, so the count follows any change
    // to it. The left range is then held against the old ends, and a record counts once whether
    // one end or both differ.
    const v2to3::format::AddressRangeV3 split =
        v2to3::format::split_address_range(a.first_address, a.second_address);
    c.range_records +=
        split.left_from != a.first_address || split.left_to != a.second_address ? 1 : 0;
  }
  // The content already holds these two tallies; they are copied, not worked out from the records.
  c.full_tag_records = old.records_with_full_tags;
  c.long_names = old.names_without_terminator;
  c.return_titles = old.title_after_return > 0 ? 1 : 0;
  c.long_title_length = static_cast<std::int64_t>(old.title.size());
  c.long_titles = c.long_title_length > kTitleKept ? 1 : 0;
  for (const v2to3::format::SegmentRecordV2& s : old.old_segments) {
    const std::uint16_t kind = v2to3::format::kind_of_attributes(s.attributes);
    if (kind >= 3) {
      ++c.merged_kind_segments;
      // Sets one bit for each kind met, so repeats leave it unchanged: kinds 3, 5 and 5 give
      // 0x0028. The cast is there because the operands of | are widened beyond 16 bits.
      c.merged_kinds = static_cast<std::uint16_t>(c.merged_kinds | (1U << kind));
    }
    // The mask covers bits 4-7 and 12-15. A segment counts once however many of them are set.
    c.dropped_bit_segments += (s.attributes & 0xF0F0U) != 0 ? 1 : 0;
  }
  c.parameter_files = old.parameters_after_p1 ? 1 : 0;
  c.one_segment_files = old.segment_count == 1 ? 1 : 0;
  // At most one of the two differences is above zero: 8 address records for 10 segments give 2
  // segments without an address and no unused record.
  const std::int64_t records = old.address_records;
  c.segments_without_address = records < old.segment_count ? old.segment_count - records : 0;
  c.unused_addresses = records > old.segment_count ? records - old.segment_count : 0;
  return c;
}

// Every member of ConversionCounts has a line here; one added to the struct but not here would be
// missing from sums.
void add_counts(ConversionCounts& total, const ConversionCounts& more) {
  total.files += more.files;
  total.tag2_records += more.tag2_records;
  total.blank_records += more.blank_records;
  total.empty_tags += more.empty_tags;
  total.full_tag_records += more.full_tag_records;
  total.long_names += more.long_names;
  total.return_titles += more.return_titles;
  total.long_titles += more.long_titles;
  // Replaced, not added: a sum of title lengths would mean nothing, and the length is worded only
  // when one file was counted.
  total.long_title_length = more.long_title_length;
  total.range_records += more.range_records;
  total.merged_kind_segments += more.merged_kind_segments;
  // A union of the kinds seen, since adding two bit sets would carry into bits of other kinds.
  total.merged_kinds = static_cast<std::uint16_t>(total.merged_kinds | more.merged_kinds);
  total.dropped_bit_segments += more.dropped_bit_segments;
  total.parameter_files += more.parameter_files;
  total.one_segment_files += more.one_segment_files;
  total.segments_without_address += more.segments_without_address;
  total.unused_addresses += more.unused_addresses;
}

std::vector<ConversionChange> conversion_changes(const ConversionCounts& counts) {
  std::vector<ConversionChange> changes;
  for (const Rule& rule : kRules) {
    const std::int64_t n = rule.count(counts);
    const std::int64_t second = rule.second == nullptr ? 0 : rule.second(counts);
    if (n > 0 || second > 0) {
      // The keys point to string literals and stay valid for the whole run, while the text is
      // owned by the entry. second_key is passed on even when its number is 0, so the JSON of that
      // rule keeps the same keys.
      changes.push_back({rule.key, n, rule.words(counts), rule.second_key, second});
    }
  }
  return changes;
}

void write_change_lines(const std::vector<ConversionChange>& changes, std::ostream& out) {
  for (const ConversionChange& change : changes) {
    out << "change: " << change.text << '\n';
  }
}

std::string changes_json(const std::vector<ConversionChange>& changes) {
  // The ordered type keeps keys as inserted, where the plain one would sort them by name. Starting
  // from an explicit array makes an empty list come out as [] and not as null.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  std::transform(changes.begin(), changes.end(), std::back_inserter(list),
                 [](const ConversionChange& change) {
                   nlohmann::ordered_json entry{{"rule", change.key}, {"count", change.count}};
                   if (change.second_key != nullptr) {
                     // Inserted before "text" to take its place right after "count".
                     entry[change.second_key] = change.second_count;
                   }
                   entry["text"] = change.text;
                   return entry;
                 });
  return list.dump();
}

}  // namespace stinfo::report
