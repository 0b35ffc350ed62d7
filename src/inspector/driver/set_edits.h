#pragma once

// A set opened for update, as a GIS program edits it: the records of its
// two tables in file order, each with the FID it keeps until its table is
// saved and the place it had in the files last published (none for a
// record added since). A save makes every FID of the table its record's
// place again, as any other open of the files shows it: QGIS reads a set
// through a dataset of its own, opened again after each save, and sends
// the next edits by the FIDs it read there. Nothing here knows GDAL: the
// layers decode each feature into a draft record
// (street_feature_records.h) and hand it here, where each change is
// checked against the whole table at once, so that a refused change
// leaves the tables as they were.
//
// The content is a StreetContent of a set, so the read layers' field code
// shows the edited records as it shows loaded ones. Segment i's address
// record is address i: a deletion takes the segment's record with it and
// moves every later segment and its record one place up. Only the last
// segments of a set may lack an address record, as in an incomplete
// conversion, and the tables hold at most 4001 segments and 1501 names.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inspector/common/street_content.h"
#include "inspector/driver/set_draft.h"

namespace stinfo::driver {

struct SetTables {
  common::StreetContent content;  // format kNewSet; new_segments, new_addresses, names edited
  std::vector<std::int64_t> segment_fids;
  std::vector<std::int64_t> name_fids;
  std::vector<std::optional<std::size_t>> segment_origins;  // in the files published last
  std::vector<std::optional<std::size_t>> name_origins;
  std::int64_t next_segment_fid = 0;
  std::int64_t next_name_fid = 0;
};

enum class SetTable { kSegments, kNames };

// The tables of a loaded set: FID and place are the record's index.
SetTables tables_of(common::StreetContent content);

// The place of the record of fid in table, or none.
std::optional<std::size_t> place_of(const SetTables& tables, SetTable table, std::int64_t fid);

// Each answers none when the change is made, else the refusal in the
// driver's words ("segment 7: ..."). index is the segment or name_index
// field a feature gave (negative when null): it must be the record's
// place, since an edit never moves a record.
std::optional<std::string> replace_segment(SetTables& tables, std::int64_t fid, std::int64_t index,
                                           const DraftSegment& segment);
// fid: the one asked for (negative for the next free one); set to the
// one given.
std::optional<std::string> add_segment(SetTables& tables, std::int64_t index,
                                       const DraftSegment& segment, std::int64_t& fid);
std::optional<std::string> delete_segment(SetTables& tables, std::int64_t fid);

std::optional<std::string> replace_name(SetTables& tables, std::int64_t fid, std::int64_t index,
                                        const DraftName& name);
std::optional<std::string> add_name(SetTables& tables, std::int64_t index, const DraftName& name,
                                    std::int64_t& fid);
// Refused while a segment's carried word, in the segments as edited, is
// the name's index or a later one in the table (set_name_deletion.h; the
// names' save checks the segments as saved).
std::optional<std::string> delete_name(SetTables& tables, std::int64_t fid);

// Puts table of from into to (a commit, or the undo of a batch).
void copy_table(const SetTables& from, SetTables& to, SetTable table);

// True when table differs between the two (a batch to publish).
bool table_differs(const SetTables& a, const SetTables& b, SetTable table);

// After table was published: each of its records' place and FID are now
// its index, and the next FID the count.
void mark_published(SetTables& tables, SetTable table);

}  // namespace stinfo::driver
