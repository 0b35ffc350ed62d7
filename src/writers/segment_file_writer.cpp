/*
 * Builds the .st1 file in two passes over the street tables: one to find the bounds, which the
 * header in front needs, and one to convert and write the segments. The header is kept in a global
 * that the bounds step both reads and updates, so it must be filled first.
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

namespace v2to3::writers {

format::St1Header g_st1_header = {};

namespace {

void fill_header() {
  format::copy_text(g_st1_header.identity, run::g_run.identity_st1);
  format::copy_text(g_st1_header.version, run::g_run.version_text);
  // A title longer than the field holds is cut to 84 characters and its
  // terminator; nothing outside the field changes.
  format::copy_text(g_st1_header.map_title, reader::g_street.map_title);
  g_st1_header.segment_last_index = reader::g_street.segment_last_index;
  g_st1_header.P1 = reader::g_street.P1;
}

}  // namespace

void compute_segment_bounds() {
  // The last index plus one is the count, so -1 gives zero segments and the callback has nothing
  // to fetch.
  g_st1_header.bounds =
      format::compute_bounds(g_st1_header.segment_last_index + 1, [](std::int32_t i) {
        const format::SegmentRecordV2 s = reader::street_segment(i);
        return format::SegmentEnds{s.x1, s.y1, s.x2, s.y2};
      });
}

void write_segment_file() {
  NewFile file = create_new_file(".st1", run::kCreateSegmentFile);

  fill_header();
  // Needs the last index set by fill_header, and must come before the header is encoded, or the
  // file would carry old bounds.
  compute_segment_bounds();
  unsigned char header[format::kV3HeaderSize];
  encode_st1_header(g_st1_header, header);
  write_or_end(file, header, run::kWriteSegmentHeader);

  for (std::int32_t i = 0; i <= reader::g_street.segment_last_index; ++i) {
    unsigned char record[format::kSegmentRecordV3Size];
    encode_segment_v3(convert_segment(reader::street_segment(i)), record);
    write_or_end(file, record, run::kWriteSegmentRecord);
  }
  close_or_end(file);
}

// Also zeroes the address writer's record buffer, so that a second conversion in the same process
// starts without text left by the first.
void reset_writers_state() {
  g_st1_header = format::St1Header{};
  std::memset(g_address_record, 0, sizeof g_address_record);
}

}  // namespace v2to3::writers
