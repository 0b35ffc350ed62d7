/*
 * Holds the street tables and decodes segments on demand; its reset also covers the staging
 * globals.
 */
#include "reader/street_tables.h"

#include "reader/address_staging.h"

namespace v2to3::reader {

StreetTables g_street = {};

format::SegmentRecordV2 street_segment(std::int32_t index) {
  return format::decode_segment_v2(g_street.segments[index]);
}

void reset_reader_state() {
  g_street = StreetTables{};
  g_current_address = format::AddressRecordV2{};
  // Only forgets the handle; closing it stays with the address writer.
  g_staging_read = nullptr;
  g_staging_made = false;
  g_staging_identity = platform::FileIdentity{};
}

}  // namespace v2to3::reader
