/*
 * Builds in memory the set that an old file should translate to, ready to be compared with a set
 * that was read. Records pass through the shared conversion calls in their old order, so an index
 * means the same record on both sides.
 */
#include "inspector/report/expected_translation.h"

#include <algorithm>

namespace stinfo::report {

common::StreetContent expected_translation(const common::StreetContent& old) {
  common::StreetContent set;
  set.format = common::StreetFormat::kNewSet;
  set.name = old.name;
  set.identities[0] = v2to3::format::kSt1Identity;
  set.identities[1] = v2to3::format::kSt2Identity;
  set.identities[2] = v2to3::format::kSt3Identity;
  for (std::string& version : set.versions) {
    version = v2to3::format::kV3VersionText;
  }
  // All three count as read, so a comparison leaves out only what the other side lacks.
  set.set_files_read = {true, true, true};
  set.title = old.title.substr(0, v2to3::format::kSt1TitleSize - 1);
  set.P1 = old.P1;
  set.segment_count = old.segment_count;
  set.name_count = old.name_count;
  for (const v2to3::format::SegmentRecordV2& segment : old.old_segments) {
    set.new_segments.push_back(convert_segment(segment));
  }
  // Needs the converted segments, so it must follow the loop above.
  set.stored_bounds = v2to3::format::compute_bounds(
      static_cast<std::int32_t>(set.new_segments.size()), [&set](std::int32_t i) {
        const v2to3::format::SegmentRecordV3& s = set.new_segments[static_cast<std::size_t>(i)];
        return v2to3::format::SegmentEnds{s.x1, s.y1, s.x2, s.y2};
      });
  const std::size_t addresses = std::min(old.old_segments.size(), old.old_addresses.size());
  for (std::size_t i = 0; i < addresses; ++i) {
    // A copy, because the tags are cleaned in place and old is const; cleaning comes before the
    // conversion.
    v2to3::format::AddressRecordV2 cleaned = old.old_addresses[i];
    clean_address_tags(cleaned);
    set.new_addresses.push_back(convert_address(cleaned));
  }
  set.names = old.names;
  return set;
}

}  // namespace stinfo::report
