/*
 * Compares two new-format sets field by field and returns one line of text for each difference.
 * compare_with_translation sets a set against the one built from an old file, and compare_sets
 * takes any two; both go through compare_fields, which differs between them only in the wording of
 * the sides. Differences collects the lines in the order of the comparison: headers, segments,
 * addresses, names. A part is compared only if it was read on both sides, and records are paired
 * by index, so one inserted record shows up as differences in those after it.
 */
#include "inspector/report/set_comparison.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <utility>

#include "inspector/common/display_text.h"
#include "inspector/report/expected_translation.h"

namespace stinfo::report {

namespace {

// How the lines name the two sides: after a value of each, and after a
// run of records that only one side has.
struct Sides {
  std::string first;
  std::string second;
  std::string first_only;
  std::string second_only;
};

// Gathers the lines and adds the wording of the sides. number and text only format their values
// and leave the comparison to field, while unmatched adds its line without any test.
class Differences {
 public:
  explicit Differences(Sides sides) : sides_(std::move(sides)) {}
  // Compares the values as they will be printed. With the wording for an old file, 15 against 16
  // for "segment 3 x1" gives "segment 3 x1: 15 in the set, 16 from the old file".
  void field(const std::string& what, const std::string& in_set, const std::string& expected) {
    if (in_set != expected) {
      lines_.push_back(what + ": " + in_set + " " + sides_.first + ", " + expected + " " +
                       sides_.second);
    }
  }
  void number(const std::string& what, std::int64_t in_set, std::int64_t expected) {
    field(what, std::to_string(in_set), std::to_string(expected));
  }
  void text(const std::string& what, const std::string& in_set, const std::string& expected) {
    field(what, common::quoted_text(in_set), common::quoted_text(expected));
  }
  // A run of records, "segments 3 to 5", on one side only.
  void unmatched(const std::string& which, bool first_side) {
    lines_.push_back(which + ": " + (first_side ? sides_.first_only : sides_.second_only));
  }
  // Moves the lines out, so it has to be the last call on the object.
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  Sides sides_;
  std::vector<std::string> lines_;
};

// Records present on one side only, as one line for the run of them.
void unmatched(Differences& d, const char* record, const char* records, std::size_t in_set,
               std::size_t expected) {
  // Equal counts must leave here: with both at 0, the subtraction below would wrap around.
  if (in_set == expected) {
    return;
  }
  // The callers compare the records both sides have, so the run starts at the smaller count. Sizes
  // 5 and 3 give "segments 3 to 4" on the first side, and sizes 4 and 3 give "segment 3".
  const std::size_t first = std::min(in_set, expected);
  const std::size_t last = std::max(in_set, expected) - 1;
  const std::string which = first == last ? std::string(record) + " " + std::to_string(first)
                                          : std::string(records) + " " + std::to_string(first) +
                                                " to " + std::to_string(last);
  d.unmatched(which, in_set > expected);
}

void compare_segment_header(Differences& d, const common::StreetContent& set,
                            const common::StreetContent& want);

// read[m]: file m was read on both sides.
void compare_headers(Differences& d, const common::StreetContent& set,
                     const common::StreetContent& want, const std::array<bool, 3>& read) {
  // The position in this list is also the index into identities, versions and read.
  const char* const files[3] = {"st1", "st2", "st3"};
  for (std::size_t m = 0; m < 3; ++m) {
    if (read[m]) {
      d.text(std::string(files[m]) + " identity", set.identities[m], want.identities[m]);
      d.text(std::string(files[m]) + " version", set.versions[m], want.versions[m]);
    }
  }
  if (read[0]) {
    compare_segment_header(d, set, want);
  }
  if (read[1]) {
    // expected_translation does not fill address_records, so the wanted count is taken from its
    // list of records.
    d.number("address count", set.address_records,
             static_cast<std::int64_t>(want.new_addresses.size()));
  }
  if (read[2]) {
    d.number("name count", set.name_count, want.name_count);
  }
}

void compare_segment_header(Differences& d, const common::StreetContent& set,
                            const common::StreetContent& want) {
  d.text("title", set.title, want.title);
  // P1 travels bit for bit, so it is compared as bits.
  const auto bits = [](const std::optional<double>& p1) {
    return p1 ? std::bit_cast<std::uint64_t>(*p1) : 0;
  };
  // Presence is compared separately because a missing P1 and one of 0.0 both give zero bits.
  // Comparing bits also tells 0.0 from -0.0 and lets a NaN equal itself, which == on doubles would
  // not.
  if (set.P1.has_value() != want.P1.has_value() || bits(set.P1) != bits(want.P1)) {
    d.field("P1", set.P1 ? common::real_text(*set.P1) : "none",
            want.P1 ? common::real_text(*want.P1) : "none");
  }
  d.number("segment count", set.segment_count, want.segment_count);
  // The box is compared only when both sides hold one.
  if (set.stored_bounds && want.stored_bounds) {
    const v2to3::format::SegmentBounds& s = *set.stored_bounds;
    const v2to3::format::SegmentBounds& w = *want.stored_bounds;
    d.number("bounds min_x", s.min_x, w.min_x);
    d.number("bounds min_y", s.min_y, w.min_y);
    d.number("bounds max_x", s.max_x, w.max_x);
    d.number("bounds max_y", s.max_y, w.max_y);
  }
}

void compare_segments(Differences& d, const common::StreetContent& set,
                      const common::StreetContent& want) {
  // This variable does not get in the way of common::hex_word below, since name lookup before ::
  // passes over variables.
  const std::size_t common = std::min(set.new_segments.size(), want.new_segments.size());
  for (std::size_t i = 0; i < common; ++i) {
    const v2to3::format::SegmentRecordV3& s = set.new_segments[i];
    const v2to3::format::SegmentRecordV3& w = want.new_segments[i];
    const std::string record = "segment " + std::to_string(i) + " ";
    d.number(record + "x1", s.x1, w.x1);
    d.number(record + "y1", s.y1, w.y1);
    d.number(record + "x2", s.x2, w.x2);
    d.number(record + "y2", s.y2, w.y2);
    d.number(record + "carried_word", s.carried_word, w.carried_word);
    // Shown in hexadecimal, as in the record listing, because the flags are read bit by bit.
    d.field(record + "flags", common::hex_word(s.flags), common::hex_word(w.flags));
  }
  unmatched(d, "segment", "segments", set.new_segments.size(), want.new_segments.size());
}

void compare_addresses(Differences& d, const common::StreetContent& set,
                       const common::StreetContent& want) {
  // Only pairs present on both sides are compared here; the rest is left to the single line from
  // unmatched.
  const std::size_t common = std::min(set.new_addresses.size(), want.new_addresses.size());
  for (std::size_t i = 0; i < common; ++i) {
    const v2to3::format::AddressRecordV3& s = set.new_addresses[i];
    const v2to3::format::AddressRecordV3& w = want.new_addresses[i];
    const std::string record = "address " + std::to_string(i) + " ";
    d.number(record + "left_from", s.left_from, w.left_from);
    d.number(record + "left_to", s.left_to, w.left_to);
    d.number(record + "right_from", s.right_from, w.right_from);
    d.number(record + "right_to", s.right_to, w.right_to);
    d.text(record + "left_tag1", s.left_tag1, w.left_tag1);
    d.text(record + "right_tag1", s.right_tag1, w.right_tag1);
    d.text(record + "left_tag3", s.left_tag3, w.left_tag3);
    d.text(record + "right_tag3", s.right_tag3, w.right_tag3);
  }
  unmatched(d, "address", "addresses", set.new_addresses.size(), want.new_addresses.size());
}

void compare_names(Differences& d, const common::StreetContent& set,
                   const common::StreetContent& want) {
  const std::size_t common = std::min(set.names.size(), want.names.size());
  for (std::size_t i = 0; i < common; ++i) {
    // The names are quoted in the line, so blanks at their ends can be seen.
    d.text("name " + std::to_string(i), set.names[i], want.names[i]);
  }
  unmatched(d, "name", "names", set.names.size(), want.names.size());
}

std::vector<std::string> compare_fields(const common::StreetContent& set,
                                        const common::StreetContent& want, Sides sides) {
  std::array<bool, 3> read{};
  for (std::size_t m = 0; m < 3; ++m) {
    // Leaving out a part that either side lacks avoids reporting every one of its records as
    // missing.
    read[m] = set.set_files_read[m] && want.set_files_read[m];
  }
  Differences d(std::move(sides));
  compare_headers(d, set, want, read);
  if (read[0]) {
    compare_segments(d, set, want);
  }
  if (read[1]) {
    compare_addresses(d, set, want);
  }
  if (read[2]) {
    compare_names(d, set, want);
  }
  return d.take();
}

}  // namespace

std::vector<std::string> compare_with_translation(const common::StreetContent& old,
                                                  const common::StreetContent& set) {
  // The set goes first and the translation second, the reverse of the parameters. The four texts
  // depend on that order, and swapping the two would attribute each value to the wrong side.
  return compare_fields(set, expected_translation(old),
                        {"in the set", "from the old file", "in the set, not from the old file",
                         "missing from the set"});
}

std::vector<std::string> compare_sets(const common::StreetContent& first,
                                      const common::StreetContent& second) {
  const std::string a = common::display_name(first.name);
  const std::string b = common::display_name(second.name);
  // For sets shown as A and B, a run of records only the first has reads "in A, not in B".
  return compare_fields(
      first, second,
      {"in " + a, "in " + b, "in " + a + ", not in " + b, "in " + b + ", not in " + a});
}

// Unread parts are passed over without a line, so an empty list of differences stands for complete
// equality only when this is true of each set that was read.
bool whole_set_read(const common::StreetContent& set) {
  return set.set_files_read[0] && set.set_files_read[1] && set.set_files_read[2];
}

// Prints at most limit lines and then how many were held back: 12 differences with a limit of 10
// end in "... and 2 more". A limit of 0 prints that last line alone, and no differences print
// nothing.
void write_difference_lines(const std::vector<std::string>& differences, std::size_t limit,
                            std::ostream& out) {
  for (std::size_t i = 0; i < differences.size() && i < limit; ++i) {
    out << differences[i] << '\n';
  }
  if (differences.size() > limit) {
    out << "... and " << differences.size() - limit << " more\n";
  }
}

}  // namespace stinfo::report
