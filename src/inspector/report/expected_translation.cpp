#include "inspector/report/expected_translation.h"

#include <algorithm>

StreetContent expected_translation(const StreetContent& old) {
  StreetContent set;
  set.format = StreetFormat::kNewSet;
  set.name = old.name;
  set.identities[0] = kSt1Identity;
  set.identities[1] = kSt2Identity;
  set.identities[2] = kSt3Identity;
  for (std::string& version : set.versions) {
    version = kV3VersionText;
  }
  set.set_files_read = {true, true, true};
  set.title = old.title.substr(0, kSt1TitleSize - 1);
  set.P1 = old.P1;
  set.segment_count = old.segment_count;
  set.name_count = old.name_count;
  for (const SegmentRecordV2& segment : old.old_segments) {
    set.new_segments.push_back(convert_segment(segment));
  }
  set.stored_bounds =
      compute_bounds(static_cast<std::int32_t>(set.new_segments.size()), [&set](std::int32_t i) {
        const SegmentRecordV3& s = set.new_segments[static_cast<std::size_t>(i)];
        return SegmentEnds{s.x1, s.y1, s.x2, s.y2};
      });
  const std::size_t addresses = std::min(old.old_segments.size(), old.old_addresses.size());
  for (std::size_t i = 0; i < addresses; ++i) {
    AddressRecordV2 cleaned = old.old_addresses[i];
    clean_address_tags(cleaned);
    set.new_addresses.push_back(convert_address(cleaned));
  }
  set.names = old.names;
  return set;
}
