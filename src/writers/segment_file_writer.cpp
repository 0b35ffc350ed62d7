#include "writers/segment_file_writer.h"

#include <cstring>
#include <utility>

#include "control/fatal_io_error.h"
#include "control/run_names.h"
#include "platform/binary_file.h"
#include "platform/little_endian.h"
#include "reader/street_tables.h"
#include "writers/new_file.h"

St1Header g_st1_header = {};

namespace {

// The box stored for a table of exactly one segment.
constexpr SegmentBounds kSingleSegmentBounds = {15000, 15000, 16000, 16000};
constexpr std::uint16_t kFlagsFixedBits = 0x0300;

// Copies a text into a zero-filled field, cut so that its terminator fits.
void copy_text_field(char* field, std::size_t width, const char* text) {
  std::memset(field, 0, width);
  std::size_t length = std::strlen(text);
  if (length > width - 1) {
    length = width - 1;
  }
  std::memcpy(field, text, length);
  field[length] = '\0';
}

void fill_header() {
  copy_text_field(g_st1_header.identity, kSt1IdentitySize, g_run.identity_st1);
  copy_text_field(g_st1_header.version, kSt1VersionSize, g_run.version_text);
  copy_text_field(g_st1_header.map_title, kSt1TitleSize, g_street.map_title);
  g_st1_header.segment_last_index = g_street.segment_last_index;
  g_st1_header.P1 = g_street.P1;
}

SegmentRecordV3 convert_segment(const SegmentRecordV2& old) {
  return SegmentRecordV3{
      .x1 = old.x1,
      .y1 = old.y1,
      .x2 = old.x2,
      .y2 = old.y2,
      .carried_word = old.carried_word,
      .flags = flags_from_attributes(old.attributes),
  };
}

}  // namespace

std::uint16_t map_kind(std::uint16_t old_kind) {
  switch (old_kind) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 11;
    default:
      return 12;
  }
}

std::uint16_t flags_from_attributes(std::uint16_t attributes) {
  const auto kind = static_cast<std::uint16_t>(attributes & 0x000F);
  const auto subkind = static_cast<std::uint16_t>((attributes >> 8) & 0x000F);
  return static_cast<std::uint16_t>(map_kind(kind) | (subkind << 4) | kFlagsFixedBits);
}

void normalize_box(std::int16_t& min_x, std::int16_t& min_y, std::int16_t& max_x,
                   std::int16_t& max_y) {
  if (min_x > max_x) {
    std::swap(min_x, max_x);
  }
  if (min_y > max_y) {
    std::swap(min_y, max_y);
  }
}

void extend_bounds(std::int16_t x, std::int16_t y, std::int16_t& min_x, std::int16_t& min_y,
                   std::int16_t& max_x, std::int16_t& max_y) {
  normalize_box(min_x, min_y, max_x, max_y);
  if (x < min_x) {
    min_x = x;
  }
  if (x > max_x) {
    max_x = x;
  }
  if (y < min_y) {
    min_y = y;
  }
  if (y > max_y) {
    max_y = y;
  }
}

void compute_segment_bounds() {
  SegmentBounds& b = g_st1_header.bounds;
  const std::int32_t last = g_st1_header.segment_last_index;
  if (last == 0) {
    b = kSingleSegmentBounds;
    return;
  }
  if (last < 0) {
    b = SegmentBounds{0, 0, 0, 0};
    return;
  }
  const SegmentRecordV2 first = decode_segment_v2(g_street.segments[0]);
  b = SegmentBounds{first.x1, first.y1, first.x2, first.y2};
  for (std::int32_t i = 0; i <= last; ++i) {
    const SegmentRecordV2 s = decode_segment_v2(g_street.segments[i]);
    extend_bounds(s.x1, s.y1, b.min_x, b.min_y, b.max_x, b.max_y);
    extend_bounds(s.x2, s.y2, b.min_x, b.min_y, b.max_x, b.max_y);
  }
}

void encode_st1_header(const St1Header& header, unsigned char* bytes) {
  std::memset(bytes, 0, kSt1HeaderSize);
  std::memcpy(bytes + 0, header.identity, kSt1IdentitySize);
  std::memcpy(bytes + 25, header.version, kSt1VersionSize);
  std::memcpy(bytes + 35, header.map_title, kSt1TitleSize);
  write_le32s(bytes + 120, 0);
  write_le32s(bytes + 124, header.segment_last_index);
  write_le_double(bytes + 128, header.P1);
  for (std::size_t offset = 136; offset < 168; offset += 8) {
    write_le_double(bytes + offset, 0.0);
  }
  write_le16s(bytes + 168, header.bounds.min_x);
  write_le16s(bytes + 170, header.bounds.min_y);
  write_le16s(bytes + 172, header.bounds.max_x);
  write_le16s(bytes + 174, header.bounds.max_y);
}

void encode_segment_v3(const SegmentRecordV3& record, unsigned char* bytes) {
  write_le16s(bytes + 0, record.x1);
  write_le16s(bytes + 2, record.y1);
  write_le16s(bytes + 4, record.x2);
  write_le16s(bytes + 6, record.y2);
  write_le16(bytes + 8, record.carried_word);
  write_le16(bytes + 10, 0);
  write_le16(bytes + 12, record.flags);
}

void write_segment_file() {
  const char* base = g_run.output_base_name;
  BinaryFile* file = create_new_file(".st1", kCreateSegmentFile);

  fill_header();
  compute_segment_bounds();
  unsigned char header[kSt1HeaderSize];
  encode_st1_header(g_st1_header, header);
  if (write_items(file, header, kSt1HeaderSize, 1) != 1) {
    fatal_io_error(base, kWriteSegmentHeader);
  }

  std::int16_t last_code = kWriteSegmentHeader;
  for (std::int32_t i = 0; i <= g_street.segment_last_index; ++i) {
    unsigned char record[kSegmentRecordV3Size];
    encode_segment_v3(convert_segment(decode_segment_v2(g_street.segments[i])), record);
    last_code = kWriteSegmentRecord;
    if (write_items(file, record, kSegmentRecordV3Size, 1) != 1) {
      fatal_io_error(base, kWriteSegmentRecord);
    }
  }
  // Buffered bytes reach the disk at the close; a full disk shows there.
  if (!close_binary_file(file)) {
    fatal_io_error(base, last_code);
  }
}
