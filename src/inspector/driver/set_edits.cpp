/*
 * Applies single edits to the tables of a set in memory and keeps each record's FID and origin in
 * step with it. Within a table, the records, FIDs and origins are parallel vectors, so a record's
 * place indexes all three; addresses cover only the first segments. Each edit makes its checks
 * before its first change, so a refusal leaves the tables as they were. FIDs stay with their
 * records while edits move places, until mark_published numbers them afresh. copy_table and
 * table_differs let a caller hold two versions of a table and move one over the other.
 */
#include "inspector/driver/set_edits.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "format/street_file_v2.h"
#include "format/street_file_v2_checks.h"
#include "inspector/driver/set_name_deletion.h"

namespace stinfo::driver {

namespace {

std::size_t records_in(const SetTables& tables, SetTable table) {
  return table == SetTable::kSegments ? tables.content.new_segments.size()
                                      : tables.content.names.size();
}

// Compares the records as encoded, not field by field, so two records count as equal exactly when
// they would put the same bytes in the file.
bool same_segment(const v2to3::format::SegmentRecordV3& a,
                  const v2to3::format::SegmentRecordV3& b) {
  std::array<unsigned char, v2to3::format::kSegmentRecordV3Size> x{};
  std::array<unsigned char, v2to3::format::kSegmentRecordV3Size> y{};
  encode_segment_v3(a, x);
  encode_segment_v3(b, y);
  return x == y;
}

bool same_address(const v2to3::format::AddressRecordV3& a,
                  const v2to3::format::AddressRecordV3& b) {
  std::array<unsigned char, v2to3::format::kAddressRecordV3Size> x{};
  std::array<unsigned char, v2to3::format::kAddressRecordV3Size> y{};
  encode_address_v3(a, x);
  encode_address_v3(b, y);
  return x == y;
}

// The index a feature gave must be the record's place (or null).
std::optional<std::string> check_index(const char* field, std::int64_t index, std::size_t place,
                                       const char* doing) {
  // A negative index stands for null and passes. For the record at place 4, an index of 4 or -1 is
  // accepted and 5 is refused.
  if (index < 0 || static_cast<std::size_t>(index) == place) {
    return std::nullopt;
  }
  return std::string(field) + " " + std::to_string(index) + " given " + doing +
         ", but a record's " + field + " is its place in the file (" + std::to_string(place) +
         "), which an edit never changes: leave it null or as it is";
}

// Only the last segments may lack an address record: the segment at
// place may have one or not as its neighbours allow.
std::optional<std::string> check_address_place(const SetTables& tables, std::size_t place,
                                               bool has_address, bool adding) {
  // With 5 segments and 3 addresses, place 3 may gain a record and place 2 may lose its own. Place
  // 4 may not gain one, since segment 3 has none, and place 1 may not lose its own, since segment
  // 2 has one. A new segment without an address passes whatever stands before it.
  const std::size_t addressed = tables.content.new_addresses.size();
  // The addressed segments are 0..addressed-1; the segment at place may
  // take a record only at the edge, and lose one only at the edge.
  const bool had = !adding && place < addressed;
  if (has_address == had) {
    return std::nullopt;
  }
  if (has_address && place == addressed) {
    return std::nullopt;
  }
  if (!has_address && place + 1 == addressed) {
    return std::nullopt;
  }
  return std::string(has_address ? "it would have an address record, but segment " +
                                       std::to_string(addressed) + " before it has none"
                                 : "it would lose its address record, but segment " +
                                       std::to_string(place + 1) + " after it has one") +
         ": only the last segments of a set may have no address record";
}

// The keys of one table: each record's FID and origin, and the next FID.
struct Keys {
  // These point into the SetTables given to keys_of, so a Keys must not outlive it. They let one
  // piece of code add, erase and renumber keys for either table.
  std::vector<std::int64_t>* fids;
  std::vector<std::optional<std::size_t>>* origins;
  std::int64_t* next;
};

Keys keys_of(SetTables& tables, SetTable table) {
  if (table == SetTable::kSegments) {
    return {&tables.segment_fids, &tables.segment_origins, &tables.next_segment_fid};
  }
  return {&tables.name_fids, &tables.name_origins, &tables.next_name_fid};
}

// Whether a new record may take the end of table (at place): room, a
// free FID, and an index field that gives that place or none.
std::optional<std::string> admit(const SetTables& tables, SetTable table, std::size_t place,
                                 std::int64_t index, std::int64_t fid) {
  const bool segments = table == SetTable::kSegments;
  const std::size_t capacity =
      segments ? v2to3::format::kSegmentCapacity : v2to3::format::kNameCapacity;
  const auto count_with_it = static_cast<std::int64_t>(place) + 1;
  // The count tested includes the new record, so a table already at its capacity is refused here.
  if (!v2to3::format::count_fits_capacity(count_with_it, capacity)) {
    return std::string("a set holds at most ") + std::to_string(capacity) +
           (segments ? " segments" : " names");
  }
  // A negative fid means that none was asked for, and append_keys then picks one. One asked for
  // must be free, since place_of finds only the first record that has it.
  if (fid >= 0 && place_of(tables, table, fid)) {
    return "FID " + std::to_string(fid) +
           (segments ? " is another segment's" : " is another name's");
  }
  return check_index(segments ? "segment" : "name_index", index, place,
                     segments ? "for a new segment" : "for a new name");
}

// The new record's keys at the end of its table: the FID asked for, or
// the next one.
void append_keys(Keys keys, std::int64_t& fid) {
  // fid is the caller's variable: the number chosen here goes back through it, which is how the
  // caller learns the new record's FID.
  fid = fid >= 0 ? fid : *keys.next;
  *keys.next = std::max(*keys.next, fid + 1);
  keys.fids->push_back(fid);
  // An empty origin marks a record with no place in the published files, where mark_published
  // gives each record its own place.
  keys.origins->emplace_back();
}

// The next FID is left alone: when the record with FID 6 is deleted and the next is 7, a record
// added without an FID gets 7, not 6 again.
void erase_keys(Keys keys, std::size_t place) {
  const auto at = static_cast<std::ptrdiff_t>(place);
  keys.fids->erase(keys.fids->begin() + at);
  keys.origins->erase(keys.origins->begin() + at);
}

}  // namespace

SetTables tables_of(common::StreetContent content) {
  SetTables tables;
  tables.content = std::move(content);
  // The content must be in place before this, since the keys are numbered from the record counts
  // found there.
  mark_published(tables, SetTable::kSegments);
  mark_published(tables, SetTable::kNames);
  return tables;
}

// Searches the FIDs in order, at a cost that grows with the table. The place found holds only
// until the next deletion or renumbering.
std::optional<std::size_t> place_of(const SetTables& tables, SetTable table, std::int64_t fid) {
  const auto& fids = table == SetTable::kSegments ? tables.segment_fids : tables.name_fids;
  const auto at = std::find(fids.begin(), fids.end(), fid);
  if (at == fids.end()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(at - fids.begin());
}

std::optional<std::string> replace_segment(SetTables& tables, std::int64_t fid, std::int64_t index,
                                           const DraftSegment& segment) {
  const std::optional<std::size_t> place = place_of(tables, SetTable::kSegments, fid);
  if (!place) {
    return "no segment has FID " + std::to_string(fid);
  }
  if (auto wrong = check_index("segment", index, *place, "for it")) {
    return wrong;
  }
  if (auto wrong = check_address_place(tables, *place, segment.address.has_value(), false)) {
    return wrong;
  }
  common::StreetContent& c = tables.content;
  // Only the record is replaced. Its FID and origin stay, so it is still known as the same record
  // of the published file.
  c.new_segments[*place] = segment.record;
  if (segment.address) {
    // The address check has let through a gain only at the edge, where the place equals the count
    // of addresses, so appending puts the record at its segment's place.
    if (*place == c.new_addresses.size()) {
      c.new_addresses.push_back(*segment.address);
    } else {
      c.new_addresses[*place] = *segment.address;
    }
  } else if (*place < c.new_addresses.size()) {
    // A loss is let through only for the last addressed segment, so the last address is this
    // segment's own.
    c.new_addresses.pop_back();
  }
  return std::nullopt;
}

std::optional<std::string> add_segment(SetTables& tables, std::int64_t index,
                                       const DraftSegment& segment, std::int64_t& fid) {
  common::StreetContent& c = tables.content;
  const std::size_t place = c.new_segments.size();
  if (auto wrong = admit(tables, SetTable::kSegments, place, index, fid)) {
    return wrong;
  }
  if (auto wrong = check_address_place(tables, place, segment.address.has_value(), true)) {
    return wrong;
  }
  // Both checks come before this, so a refused segment leaves no key without a record and fid as
  // the caller gave it.
  append_keys(keys_of(tables, SetTable::kSegments), fid);
  c.new_segments.push_back(segment.record);
  if (segment.address) {
    c.new_addresses.push_back(*segment.address);
  }
  return std::nullopt;
}

std::optional<std::string> delete_segment(SetTables& tables, std::int64_t fid) {
  const std::optional<std::size_t> place = place_of(tables, SetTable::kSegments, fid);
  if (!place) {
    return "no segment has FID " + std::to_string(fid);
  }
  common::StreetContent& c = tables.content;
  const auto at = static_cast<std::ptrdiff_t>(*place);
  c.new_segments.erase(c.new_segments.begin() + at);
  // Removing an addressed segment takes its address too, which keeps the addresses on the first
  // segments: 5 segments with 3 addresses, less place 1, leave 4 with 2. Later segments move one
  // place up but keep their FIDs, so FID 3 is then found at place 2.
  if (*place < c.new_addresses.size()) {
    c.new_addresses.erase(c.new_addresses.begin() + at);
  }
  erase_keys(keys_of(tables, SetTable::kSegments), *place);
  return std::nullopt;
}

std::optional<std::string> replace_name(SetTables& tables, std::int64_t fid, std::int64_t index,
                                        const DraftName& name) {
  const std::optional<std::size_t> place = place_of(tables, SetTable::kNames, fid);
  if (!place) {
    return "no street name has FID " + std::to_string(fid);
  }
  if (auto wrong = check_index("name_index", index, *place, "for it")) {
    return wrong;
  }
  // The name keeps its place, so carried words that index it now reach the new text.
  tables.content.names[*place] = name.name;
  return std::nullopt;
}

std::optional<std::string> add_name(SetTables& tables, std::int64_t index, const DraftName& name,
                                    std::int64_t& fid) {
  const std::size_t place = tables.content.names.size();
  if (auto wrong = admit(tables, SetTable::kNames, place, index, fid)) {
    return wrong;
  }
  append_keys(keys_of(tables, SetTable::kNames), fid);
  // New names go only at the end, so no existing name moves and no carried word needs checking,
  // unlike in delete_name.
  tables.content.names.push_back(name.name);
  return std::nullopt;
}

std::optional<std::string> delete_name(SetTables& tables, std::int64_t fid) {
  const std::optional<std::size_t> place = place_of(tables, SetTable::kNames, fid);
  if (!place) {
    return "no street name has FID " + std::to_string(fid);
  }
  common::StreetContent& c = tables.content;
  // Asked while the name is still in the table, so the place and the count of names both describe
  // the table before the deletion. The segments looked at are those of these same tables, with
  // their edits so far.
  if (auto reaching = carried_words_reaching(c.new_segments, *place, c.names.size())) {
    return "not deleted, since " + *reaching +
           " indexes it or a later name, and a deletion moves every later name one place up; "
           "change those carried words first (the street names layer is saved after the "
           "segments)";
  }
  c.names.erase(c.names.begin() + static_cast<std::ptrdiff_t>(*place));
  erase_keys(keys_of(tables, SetTable::kNames), *place);
  return std::nullopt;
}

// Records and keys are copied together, since either alone would break their parallel order. The
// title, P1 and the other table in the target stay as they are.
void copy_table(const SetTables& from, SetTables& to, SetTable table) {
  if (table == SetTable::kSegments) {
    to.content.new_segments = from.content.new_segments;
    to.content.new_addresses = from.content.new_addresses;
    to.segment_fids = from.segment_fids;
    to.segment_origins = from.segment_origins;
    to.next_segment_fid = from.next_segment_fid;
  } else {
    to.content.names = from.content.names;
    to.name_fids = from.name_fids;
    to.name_origins = from.name_origins;
    to.next_name_fid = from.next_name_fid;
  }
}

bool table_differs(const SetTables& a, const SetTables& b, SetTable table) {
  if (table == SetTable::kNames) {
    // Comparing FIDs as well as names catches a name deleted and added again with the same text,
    // since it comes back under a new FID unless the old one was asked for.
    return a.name_fids != b.name_fids || a.content.names != b.content.names;
  }
  const common::StreetContent& x = a.content;
  const common::StreetContent& y = b.content;
  // Equal FID lists also mean equally many segments, which the loop below relies on to index both
  // tables. The addresses need their own count, since FIDs do not show a record gained or lost.
  if (a.segment_fids != b.segment_fids || x.new_addresses.size() != y.new_addresses.size()) {
    return true;
  }
  for (std::size_t i = 0; i < x.new_segments.size(); ++i) {
    if (!same_segment(x.new_segments[i], y.new_segments[i])) {
      return true;
    }
  }
  for (std::size_t i = 0; i < x.new_addresses.size(); ++i) {
    if (!same_address(x.new_addresses[i], y.new_addresses[i])) {
      return true;
    }
  }
  return false;
}

// Makes the present order the published one: each record's FID and origin become its place. After
// a deletion, FIDs 0, 2, 3 become 0, 1, 2, so an FID held from before may then name another
// record.
void mark_published(SetTables& tables, SetTable table) {
  const Keys keys = keys_of(tables, table);
  const std::size_t records = records_in(tables, table);
  keys.fids->clear();
  keys.origins->clear();
  for (std::size_t i = 0; i < records; ++i) {
    keys.fids->push_back(static_cast<std::int64_t>(i));
    keys.origins->emplace_back(i);
  }
  *keys.next = static_cast<std::int64_t>(records);
}

}  // namespace stinfo::driver
