#include "reader/street_tables.h"

#include "reader/address_staging.h"

StreetTables g_street = {};

SegmentRecordV2 street_segment(std::int32_t index) {
  return decode_segment_v2(g_street.segments[index]);
}

void reset_reader_state() {
  g_street = StreetTables{};
  g_current_address = AddressRecordV2{};
  g_staging_read = nullptr;
  g_staging_made = false;
  g_staging_identity = v2to3::platform::FileIdentity{};
}
