#include "reader/street_tables.h"

#include "platform/little_endian.h"

StreetTables g_street = {};

SegmentRecordV2 decode_segment_v2(const unsigned char* bytes) {
  return SegmentRecordV2{
      .x1 = read_le16s(bytes + 0),
      .x2 = read_le16s(bytes + 2),
      .y1 = read_le16s(bytes + 4),
      .y2 = read_le16s(bytes + 6),
      .carried_word = read_le16(bytes + 8),
      .attributes = read_le16(bytes + 10),
  };
}
