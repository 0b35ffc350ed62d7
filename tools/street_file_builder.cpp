/*
 * Encodes a V2StreetFile into one byte buffer by appending its parts in file order, with every
 * number stored low byte first. The append functions add to the end of the buffer, so the order of
 * the calls is the layout. v2_offsets repeats that layout as arithmetic and must change together
 * with build_v2_street_file.
 */
#include "street_file_builder.h"

#include <cstdio>

void append_le16(Bytes& out, std::uint16_t value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>(value >> 8));
}

void append_le32(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
  }
}

// A text that fills the width gets no terminator: 30 letters in a 30-byte field leave no zero.
void append_field(Bytes& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(i < text.size() ? static_cast<unsigned char>(text[i]) : 0);
  }
}

Bytes encode_v2_segment(const V2Segment& s) {
  Bytes out;
  append_le16(out, static_cast<std::uint16_t>(s.x1));
  append_le16(out, static_cast<std::uint16_t>(s.x2));
  append_le16(out, static_cast<std::uint16_t>(s.y1));
  append_le16(out, static_cast<std::uint16_t>(s.y2));
  append_le16(out, s.carried_word);
  append_le16(out, s.attributes);
  return out;
}

// The record has no padding: 4 + 3 + 4 + 3 + 6 = 20 bytes.
Bytes encode_v2_address(const V2Address& a) {
  Bytes out;
  append_le32(out, static_cast<std::uint32_t>(a.first_address));
  append_field(out, a.tag1, 3);
  append_le32(out, static_cast<std::uint32_t>(a.second_address));
  append_field(out, a.tag2, 3);
  append_field(out, a.tag3, 6);
  return out;
}

namespace {

// A given index is used unchecked, even if it disagrees with the table; an empty table gives -1,
// stored as 0xFFFF.
std::int16_t last_index(const std::optional<std::int16_t>& given, std::size_t size) {
  return given ? *given : static_cast<std::int16_t>(static_cast<int>(size) - 1);
}

}  // namespace

Bytes build_v2_street_file(const V2StreetFile& file) {
  Bytes out;
  append_field(out, file.header, 100);
  append_le16(
      out, static_cast<std::uint16_t>(last_index(file.segment_last_index, file.segments.size())));
  for (const V2Segment& s : file.segments) {
    const Bytes record = encode_v2_segment(s);
    out.insert(out.end(), record.begin(), record.end());
  }
  append_le16(out, static_cast<std::uint16_t>(last_index(file.name_last_index, file.names.size())));
  for (const std::string& name : file.names) {
    append_field(out, name, 30);
  }
  append_field(out, file.title, 100);
  append_field(out, file.parameters, 100);
  for (const V2Address& a : file.addresses) {
    const Bytes record = encode_v2_address(a);
    out.insert(out.end(), record.begin(), record.end());
  }
  out.insert(out.end(), file.address_tail.begin(), file.address_tail.end());
  return out;
}

// Counts come from the tables, not from an overriding last index. With 2 segments and 1 name,
// name_count is 102 + 24 = 126, title_block 158 and address_area 358.
V2Offsets v2_offsets(const V2StreetFile& file) {
  V2Offsets o{};
  o.segment_count = 100;
  o.segment_table = 102;
  o.name_count = o.segment_table + 12 * file.segments.size();
  o.name_table = o.name_count + 2;
  o.title_block = o.name_table + 30 * file.names.size();
  o.parameter_block = o.title_block + 100;
  o.address_area = o.parameter_block + 100;
  return o;
}

bool write_bytes_to_file(const std::string& path, const Bytes& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    return false;
  }
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first so that the file is closed even after a short write; buffered data may also
  // fail only at this point.
  return std::fclose(f) == 0 && ok;
}
