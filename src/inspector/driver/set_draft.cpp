/*
 * Turns a draft, whose maps keep records sorted by index, into the bytes of a new set. Both tables
 * are checked for gaps first, then the records are laid out in index order and handed to patch_set
 * without earlier bytes. A refusal names the feature at fault and returns before bytes is touched.
 */
#include "inspector/driver/set_draft.h"

#include <string>

#include "inspector/driver/set_patch.h"

namespace stinfo::driver {

namespace {

// The first key that is not its place in the table, if any.
template <typename Table>
std::optional<std::string> gap_in(const Table& table, const char* field) {
  // The map walks its keys in ascending order, so the first mismatch is the lowest gap: keys 0, 1,
  // 3 stop at 3 where 2 was expected. A negative key sorts first and is refused against 0.
  std::int64_t expected = 0;
  for (const auto& [index, entry] : table) {
    if (index != expected) {
      return entry.feature + ": " + field + " " + std::to_string(index) + " where " +
             std::to_string(expected) + " comes next: " + field + " runs from 0 without a gap";
    }
    ++expected;
  }
  return std::nullopt;
}

}  // namespace

std::string feature_label(const char* layer, std::int64_t fid, const char* field,
                          std::int64_t index) {
  std::string label(layer);
  label.append(" feature");
  if (fid >= 0) {
    label.append(" ").append(std::to_string(fid));
  }
  if (index >= 0) {
    label.append(" (").append(field).append(" ").append(std::to_string(index)).append(")");
  }
  return label;
}

std::optional<std::string> assemble_set(const SetDraft& draft, SetBytes& bytes) {
  if (auto gap = gap_in(draft.segments, "segment")) {
    return gap;
  }
  if (auto gap = gap_in(draft.names, "name_index")) {
    return gap;
  }
  // The draft as the tables of a set with no files yet: every record new.
  SetTables tables;
  common::StreetContent& c = tables.content;
  c.format = common::StreetFormat::kNewSet;
  c.title = draft.title;
  c.P1 = draft.P1;
  for (const auto& [index, segment] : draft.segments) {
    const auto place = static_cast<std::size_t>(index);
    // While each earlier segment has an address, the addresses number exactly place. With segments
    // 0 and 1 addressed and 2 not, segment 3 finds 2 addresses, and the message names segment 2.
    if (segment.address && c.new_addresses.size() < place) {
      return segment.feature + ": segment " + std::to_string(place) +
             " has an address record, but segment " + std::to_string(c.new_addresses.size()) +
             " before it has none: only the last segments of a set may have no address record";
    }
    c.new_segments.push_back(segment.record);
    if (segment.address) {
      c.new_addresses.push_back(*segment.address);
    }
  }
  for (const auto& entry : draft.names) {
    c.names.push_back(entry.second.name);
  }
  tables.segment_origins.resize(c.new_segments.size());
  tables.name_origins.resize(c.names.size());
  bytes = patch_set(tables, nullptr);
  return std::nullopt;
}

}  // namespace stinfo::driver
