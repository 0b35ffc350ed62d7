#pragma once

// The tables of the old street file, process-wide.
//
// The reader fills them once per run, straight from the file, and the
// writers only read them. They are allocated at their full capacity and are
// zero at program start. The tables keep the records as the bytes that were
// read, so each table is loaded by one counted read; a record is decoded
// (format/street_file_v2.h) where it is used.

#include <cstdint>

#include "format/street_file_v2.h"

namespace v2to3::reader {

struct StreetTables {
  unsigned char segments[format::kSegmentCapacity][format::kSegmentRecordV2Size];
  std::int16_t segment_last_index;  // segment count minus one; -1 for none
  unsigned char names[format::kNameCapacity][format::kNameRecordSize];
  std::int16_t name_last_index;  // name count minus one; -1 for none
  char header_text[format::kTextBlockSize];
  char map_title[format::kTextBlockSize];  // cut at its first carriage return
  double P1;                               // first value of the parameter line
  std::int32_t address_start;              // input position of the address area
};

extern StreetTables g_street;

// Segment i of the table, decoded.
format::SegmentRecordV2 street_segment(std::int32_t index);

void reset_reader_state();

}  // namespace v2to3::reader
