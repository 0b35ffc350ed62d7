#pragma once

// The reader's tables and staging file as a writer finds them, set up
// directly for the writers' in-process tests.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/common/binary_file.h"
#include "reader/address_staging.h"
#include "reader/street_tables.h"
#include "street_file_builder.h"
#include "support/scratch_dir.h"

// The segment table holds these segments.
inline void load_segments(const std::vector<V2Segment>& segments) {
  v2to3::reader::g_street.segment_last_index =
      static_cast<std::int16_t>(static_cast<int>(segments.size()) - 1);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Bytes record = encode_v2_segment(segments[i]);
    std::memcpy(v2to3::reader::g_street.segments[i], record.data(), record.size());
  }
}

// The name table holds these records, each padded or cut to its 30 bytes.
inline void load_names(const std::vector<std::string>& raw_records) {
  v2to3::reader::g_street.name_last_index =
      static_cast<std::int16_t>(static_cast<int>(raw_records.size()) - 1);
  for (std::size_t i = 0; i < raw_records.size(); ++i) {
    Bytes record;
    append_field(record, raw_records[i], 30);
    std::memcpy(v2to3::reader::g_street.names[i], record.data(), 30);
  }
}

// The table counts segments, and the staging file holds the address records
// and then tail, as the reader's copy leaves it: made by this run, and known
// by its identity.
inline void stage_addresses(int segments, const std::vector<V2Address>& addresses,
                            const Bytes& tail = {}) {
  v2to3::reader::g_street.segment_last_index = static_cast<std::int16_t>(segments - 1);
  Bytes bytes;
  for (const V2Address& a : addresses) {
    const Bytes r = encode_v2_address(a);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  write_whole_file("v2to3.tmp", bytes);
  v2to3::reader::g_staging_made = true;
  v2to3::platform::BinaryFile* made =
      open_binary_file("v2to3.tmp", v2to3::platform::FileMode::kRead);
  ASSERT_NE(made, nullptr);
  v2to3::reader::g_staging_identity = identity_of(made);
  close_binary_file(made);
}
