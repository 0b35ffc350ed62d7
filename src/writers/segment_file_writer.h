#pragma once

// Writer of the segment file (.st1) of the new street file set: the
// St1Header with the map title, P1 and the bounds of all segments, then one
// SegmentRecordV3 per segment of the old table, in table order. The bytes
// are laid out in format/street_set_v3.h, the conversion of each field in
// format/conversion_rules.h.

#include "format/street_set_v3.h"

namespace v2to3::writers {

// Filled and written once per run.
extern format::St1Header g_st1_header;

// Writes the whole segment file from the street tables; a file error ends
// the run through the fatal report (codes 8, 9, 10).
void write_segment_file();

// Stores the bounds of all segments in g_st1_header; its
// segment_last_index must be set.
void compute_segment_bounds();

void reset_writers_state();

}  // namespace v2to3::writers
