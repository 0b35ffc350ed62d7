#pragma once

// One feature of a GIS layer as a record of a set, its fields found by
// name. Each answer is the record, or the refusal naming the field and
// its value; nothing is rounded, cut or dropped in silence.
//
// Defaults of fields the layer lacks or leaves null: subkind 0,
// carried_wd 0, a tag empty (written "."), a name empty. A segment whose
// four address numbers are all missing has no address record. segment,
// kind and name_index have no default, nor has one address number while
// another is given.

#include <ogr_feature.h>

#include <cstdint>
#include <optional>
#include <string>

#include "inspector/driver/set_draft.h"

struct RecordOrRefusal {
  std::int64_t index = -1;  // the segment or name_index field, -1 until it is read
  std::optional<std::string> refusal;
};

RecordOrRefusal segment_from_feature(OGRFeature& feature, DraftSegment& segment);
RecordOrRefusal name_from_feature(OGRFeature& feature, DraftName& name);
