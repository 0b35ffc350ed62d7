/*
 * Fills the process-wide header from the street tables, works out the bounds, then writes the
 * header and the segment records. The bounds stand in the header, ahead of the records, so they
 * are computed from the table before the record loop reads it again.
 */
#include "writers/segment_file_writer.h"

#include <cstring>

#include "format/conversion_rules.h"
#include "format/text_field.h"
#include "reader/street_tables.h"
#include "run/fatal_io_error.h"
#include "run/run_names.h"
#include "writers/address_file_writer.h"
#include "writers/new_file.h"

St1Header g_st1_header = {};

namespace {

void fill_header() {
  copy_text(g_st1_header.identity, g_run.identity_st1);
  copy_text(g_st1_header.version, g_run.version_text);
  // A title longer than the field holds is cut to 84 characters and its
  // terminator; nothing outside the field changes.
  copy_text(g_st1_header.map_title, g_street.map_title);
  g_st1_header.segment_last_index = g_street.segment_last_index;
  g_st1_header.P1 = g_street.P1;
}

}  // namespace

void compute_segment_bounds() {
  // The bounds take a count, not an index: a last index of 2 means three segments.
  g_st1_header.bounds = compute_bounds(g_st1_header.segment_last_index + 1, [](std::int32_t i) {
    const SegmentRecordV2 s = street_segment(i);
    return SegmentEnds{s.x1, s.y1, s.x2, s.y2};
  });
}

void write_segment_file() {
  NewFile file = create_new_file(".st1", kCreateSegmentFile);

  // This must precede the bounds, which read the last index it sets.
  fill_header();
  compute_segment_bounds();
  unsigned char header[kV3HeaderSize];
  encode_st1_header(g_st1_header, header);
  write_or_end(file, header, kWriteSegmentHeader);

  for (std::int32_t i = 0; i <= g_street.segment_last_index; ++i) {
    unsigned char record[kSegmentRecordV3Size];
    encode_segment_v3(convert_segment(street_segment(i)), record);
    write_or_end(file, record, kWriteSegmentRecord);
  }
  close_or_end(file);
}

void reset_writers_state() {
  g_st1_header = St1Header{};
  // The address writer never clears this buffer, so bytes of an earlier conversion could otherwise
  // reach the next one's records.
  std::memset(g_address_record, 0, sizeof g_address_record);
}
