#include "inspector/driver/set_patch.h"

#include <array>
#include <span>

#include "format/conversion_rules.h"
#include "format/street_file_v2.h"
#include "format/text_field.h"

namespace stinfo::driver {

namespace {

using Bytes = std::vector<unsigned char>;

// The record of size bytes at place in a file of fixed records after its
// header, or an empty span when the file does not hold it.
std::span<const unsigned char> record_at(const Bytes& file, std::size_t place, std::size_t size) {
  const std::size_t at = v2to3::format::kV3HeaderSize + place * size;
  if (file.size() < at + size) {
    return {};
  }
  return std::span(file).subspan(at, size);
}

// fresh holds the new bytes of a record or header; was, the bytes that its
// earlier content encodes to; raw, that earlier content's own bytes. Where
// the new and the earlier encoding agree the edit left the byte alone, so
// the raw byte stays (a byte behind a terminator among them).
void keep_untouched(std::span<unsigned char> fresh, std::span<const unsigned char> was,
                    std::span<const unsigned char> raw) {
  for (std::size_t k = 0; k < fresh.size(); ++k) {
    if (fresh[k] == was[k]) {
      fresh[k] = raw[k];
    }
  }
}

// Writes one record at its place in out: fresh, then kept where its
// origin in the base shows the same bytes.
template <std::size_t kSize, typename Record, typename Encode, typename Decode>
void put_record(Bytes& out, std::size_t place, const Record& record,
                std::span<const unsigned char> raw, Encode encode, Decode decode) {
  const auto target = std::span<unsigned char>(out)
                          .subspan(v2to3::format::kV3HeaderSize + place * kSize)
                          .template first<kSize>();
  encode(record, target);
  if (raw.size() == kSize) {
    std::array<unsigned char, kSize> was{};
    encode(decode(raw.template first<kSize>()), std::span<unsigned char, kSize>(was));
    keep_untouched(target, was, raw);
  }
}

v2to3::format::SegmentEnds ends_of(const v2to3::format::SegmentRecordV3& r) {
  return v2to3::format::SegmentEnds{r.x1, r.y1, r.x2, r.y2};
}

// True when the base's segments have the same ends, in the same order.
bool same_ends(const SetTables& tables, const Bytes& st1) {
  const auto& segments = tables.content.new_segments;
  if ((st1.size() - v2to3::format::kV3HeaderSize) / v2to3::format::kSegmentRecordV3Size !=
      segments.size()) {
    return false;
  }
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const v2to3::format::SegmentRecordV3 was =
        v2to3::format::decode_segment_v3(record_at(st1, i, v2to3::format::kSegmentRecordV3Size)
                                             .first<v2to3::format::kSegmentRecordV3Size>());
    const v2to3::format::SegmentEnds a = ends_of(was);
    const v2to3::format::SegmentEnds b = ends_of(segments[i]);
    if (a.x1 != b.x1 || a.y1 != b.y1 || a.x2 != b.x2 || a.y2 != b.y2) {
      return false;
    }
  }
  return true;
}

template <typename Header, typename Encode, typename Decode>
void put_header(Bytes& out, const Header& header, const Bytes* base, Encode encode, Decode decode) {
  const auto target = std::span<unsigned char>(out).first<v2to3::format::kV3HeaderSize>();
  encode(header, target);
  if (base != nullptr) {
    const auto raw = std::span<const unsigned char>(*base).first<v2to3::format::kV3HeaderSize>();
    std::array<unsigned char, v2to3::format::kV3HeaderSize> was{};
    encode(decode(raw), std::span<unsigned char, v2to3::format::kV3HeaderSize>(was));
    keep_untouched(target, was, raw);
  }
}

}  // namespace

SetBytes patch_set(const SetTables& tables, const SetBytes* base) {
  const common::StreetContent& c = tables.content;
  const std::size_t segments = c.new_segments.size();
  const std::size_t addressed = c.new_addresses.size();
  const std::size_t names = c.names.size();
  // A base too short for its headers is no base.
  if (base != nullptr && ((*base)[0].size() < v2to3::format::kV3HeaderSize ||
                          (*base)[1].size() < v2to3::format::kV3HeaderSize ||
                          (*base)[2].size() < v2to3::format::kV3HeaderSize)) {
    base = nullptr;
  }
  SetBytes out;
  out[0].assign(v2to3::format::kV3HeaderSize + segments * v2to3::format::kSegmentRecordV3Size, 0);
  out[1].assign(v2to3::format::kV3HeaderSize + addressed * v2to3::format::kAddressRecordV3Size, 0);
  out[2].assign(v2to3::format::kV3HeaderSize + names * v2to3::format::kNameRecordSize, 0);

  v2to3::format::St1Header st1{};
  v2to3::format::copy_text(st1.identity, v2to3::format::kSt1Identity);
  v2to3::format::copy_text(st1.version, v2to3::format::kV3VersionText);
  v2to3::format::copy_text(st1.map_title, c.title.c_str());
  st1.segment_last_index = static_cast<std::int32_t>(segments) - 1;
  st1.P1 = c.P1.value_or(0.0);
  if (base != nullptr && same_ends(tables, (*base)[0])) {
    st1.bounds =
        v2to3::format::decode_st1_header(
            std::span<const unsigned char>((*base)[0]).first<v2to3::format::kV3HeaderSize>())
            .bounds;
  } else {
    st1.bounds = v2to3::format::compute_bounds(
        static_cast<std::int32_t>(segments),
        [&c](std::int32_t i) { return ends_of(c.new_segments[static_cast<std::size_t>(i)]); });
  }
  put_header(out[0], st1, base != nullptr ? &(*base)[0] : nullptr, v2to3::format::encode_st1_header,
             v2to3::format::decode_st1_header);
  v2to3::format::St2Header st2{};
  v2to3::format::copy_text(st2.identity, v2to3::format::kSt2Identity);
  v2to3::format::copy_text(st2.version, v2to3::format::kV3VersionText);
  put_header(out[1], st2, base != nullptr ? &(*base)[1] : nullptr, v2to3::format::encode_st2_header,
             v2to3::format::decode_st2_header);
  v2to3::format::St3Header st3{};
  v2to3::format::copy_text(st3.identity, v2to3::format::kSt3Identity);
  v2to3::format::copy_text(st3.version, v2to3::format::kV3VersionText);
  st3.name_last_index = static_cast<std::int32_t>(names) - 1;
  put_header(out[2], st3, base != nullptr ? &(*base)[2] : nullptr, v2to3::format::encode_st3_header,
             v2to3::format::decode_st3_header);

  // The base's bytes of the record that was at origin, if it has them.
  const auto raw_of = [base](std::size_t file, const std::optional<std::size_t>& origin,
                             std::size_t size) {
    return base != nullptr && origin ? record_at((*base)[file], *origin, size)
                                     : std::span<const unsigned char>();
  };
  for (std::size_t i = 0; i < segments; ++i) {
    const std::optional<std::size_t>& origin = tables.segment_origins[i];
    put_record<v2to3::format::kSegmentRecordV3Size>(
        out[0], i, c.new_segments[i], raw_of(0, origin, v2to3::format::kSegmentRecordV3Size),
        v2to3::format::encode_segment_v3, v2to3::format::decode_segment_v3);
    if (i < addressed) {
      put_record<v2to3::format::kAddressRecordV3Size>(
          out[1], i, c.new_addresses[i], raw_of(1, origin, v2to3::format::kAddressRecordV3Size),
          v2to3::format::encode_address_v3, v2to3::format::decode_address_v3);
    }
  }
  for (std::size_t i = 0; i < names; ++i) {
    v2to3::format::NameRecord record{};
    v2to3::format::copy_text(record.name, c.names[i].c_str());
    put_record<v2to3::format::kNameRecordSize>(
        out[2], i, record, raw_of(2, tables.name_origins[i], v2to3::format::kNameRecordSize),
        v2to3::format::encode_name_record, v2to3::format::decode_name_record);
  }
  return out;
}

}  // namespace stinfo::driver
