/*
 * Checks a whole draft and then encodes it into three byte arrays in memory, writing no file. All
 * refusals come before the first byte array is touched, so a refused draft leaves bytes as the
 * caller passed it. The order of the checks matters: once gap_in has passed, a record's place in
 * the map equals its key, and the rest of assemble_set uses that place as the index. Each array is
 * sized in full first, then its header and records are encoded into their slots.
 */
#include "inspector/driver/set_draft.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "format/conversion_rules.h"
#include "format/street_file_v2.h"
#include "format/text_field.h"

namespace {

// The first key that is not its place in the table, if any.
template <typename Table>
std::optional<std::string> gap_in(const Table& table, const char* field) {
  // The map is walked in ascending key order, so the first mismatch is the lowest gap: keys 0, 1,
  // 3 stop at 3 with 2 expected. A negative key comes first and is refused against 0. An empty
  // table has no gap.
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

namespace {

// Sized once for the header and all records, so the encoders can write into fixed spans without
// the array growing; with no records it is a header alone.
std::vector<unsigned char> with_header(std::size_t records, std::size_t record_size) {
  return std::vector<unsigned char>(kV3HeaderSize + records * record_size, 0);
}

}  // namespace

std::optional<std::string> assemble_set(const SetDraft& draft, SetBytes& bytes) {
  if (auto gap = gap_in(draft.segments, "segment")) {
    return gap;
  }
  if (auto gap = gap_in(draft.names, "name_index")) {
    return gap;
  }
  std::vector<const DraftSegment*> segments;
  // Pointers into the draft's map give access by position without copying records; they hold only
  // while the draft is unchanged.
  std::transform(draft.segments.begin(), draft.segments.end(), std::back_inserter(segments),
                 [](const auto& entry) { return &entry.second; });
  // Counts the leading segments that have an address. With addresses on segments 0, 1 and 3 the
  // count stops at 2, and the loop below then refuses segment 3, naming segment 2 as the one
  // without.
  std::size_t addressed = 0;
  while (addressed < segments.size() && segments[addressed]->address) {
    ++addressed;
  }
  for (std::size_t i = addressed; i < segments.size(); ++i) {
    if (segments[i]->address) {
      return segments[i]->feature + ": segment " + std::to_string(i) +
             " has an address record, but segment " + std::to_string(addressed) +
             " before it has none: only the last segments of a set may have no address record";
    }
  }
  const auto count = static_cast<std::int32_t>(segments.size());
  St1Header st1{};
  copy_text(st1.identity, kSt1Identity);
  copy_text(st1.version, kV3VersionText);
  copy_text(st1.map_title, draft.title.c_str());
  // The header holds the last index, not the count, so a draft without segments gives -1.
  st1.segment_last_index = count - 1;
  st1.P1 = draft.P1;
  st1.bounds = compute_bounds(count, [&segments](std::int32_t i) {
    const SegmentRecordV3& r = segments[static_cast<std::size_t>(i)]->record;
    return SegmentEnds{r.x1, r.y1, r.x2, r.y2};
  });
  bytes[0] = with_header(segments.size(), kSegmentRecordV3Size);
  encode_st1_header(st1, std::span(bytes[0]).first<kV3HeaderSize>());
  // Only the leading addressed segments get a slot here, so with 5 segments of which 3 have
  // addresses, the first file holds 5 records and this one 3.
  bytes[1] = with_header(addressed, kAddressRecordV3Size);
  St2Header st2{};
  copy_text(st2.identity, kSt2Identity);
  copy_text(st2.version, kV3VersionText);
  encode_st2_header(st2, std::span(bytes[1]).first<kV3HeaderSize>());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const auto at = kV3HeaderSize + i * kSegmentRecordV3Size;
    encode_segment_v3(segments[i]->record,
                      std::span(bytes[0]).subspan(at).first<kSegmentRecordV3Size>());
    if (i < addressed) {
      const auto address_at = kV3HeaderSize + i * kAddressRecordV3Size;
      encode_address_v3(*segments[i]->address,
                        std::span(bytes[1]).subspan(address_at).first<kAddressRecordV3Size>());
    }
  }
  bytes[2] = with_header(draft.names.size(), kNameRecordSize);
  St3Header st3{};
  copy_text(st3.identity, kSt3Identity);
  copy_text(st3.version, kV3VersionText);
  st3.name_last_index = static_cast<std::int32_t>(draft.names.size()) - 1;
  encode_st3_header(st3, std::span(bytes[2]).first<kV3HeaderSize>());
  std::size_t n = 0;
  // Map order puts name_index n in slot n, which is the only place the index is kept: the record
  // itself is given just the name.
  for (const auto& entry : draft.names) {
    NameRecord record{};
    copy_text(record.name, entry.second.name.c_str());
    encode_name_record(
        record,
        std::span(bytes[2]).subspan(kV3HeaderSize + n * kNameRecordSize).first<kNameRecordSize>());
    ++n;
  }
  return std::nullopt;
}
