#pragma once

// A version 3.0 set gathered record by record from a GIS program's layers,
// and its three files as the format document gives them. Nothing here
// knows GDAL: the layers decode each feature into a record
// (ogr_streetfile.h), and assemble_set checks what only the whole
// table shows and encodes the files as set_patch.h writes a set anew.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "format/street_set_v3.h"

namespace stinfo::driver {

struct DraftSegment {
  v2to3::format::SegmentRecordV3 record{};
  std::optional<v2to3::format::AddressRecordV3> address;  // none: the segment has no address record
  std::string feature;                                    // feature_label's words, for messages
};

struct DraftName {
  std::string name;  // Latin-1, at most 29 bytes
  std::string feature;
};

struct SetDraft {
  std::map<std::int64_t, DraftSegment> segments;  // by the segment field
  std::map<std::int64_t, DraftName> names;        // by name_index
  std::string title;                              // Latin-1, at most 84 bytes
  double P1 = 0;
};

// "segments feature 7 (segment 6)": the layer, the feature's FID (left
// out when negative, as GDAL's null FID is) and its index field (left out
// when negative, as when it could not be read).
std::string feature_label(const char* layer, std::int64_t fid, const char* field,
                          std::int64_t index);

// .st1, .st2, .st3 in that order.
using SetBytes = std::array<std::vector<unsigned char>, 3>;

// The three files of the draft, or the refusal: an index that does not
// run from 0 without a gap, or a segment without an address record
// followed by one with a record (only the last segments may have none, as
// in an incomplete conversion).
std::optional<std::string> assemble_set(const SetDraft& draft, SetBytes& bytes);

}  // namespace stinfo::driver
