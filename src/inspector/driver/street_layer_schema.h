#pragma once

// The two layers a street file shows in every GIS program, defined once
// from the export's field table (inspector/export/street_export.h):
// "segments", a line string per segment whose FID is the segment index,
// and "street_names", without geometry, whose FID is the name index. The
// driver reads through these and the export writes the same.

#include <ogr_feature.h>

#include <cstddef>

#include "inspector/common/street_content.h"

inline constexpr const char* kSegmentsLayer = "segments";
inline constexpr const char* kNamesLayer = "street_names";
// On the user's word that carried words index the names table: the name a
// segment's carried word indexes, null outside the table.
inline constexpr const char* kCarriedNameField = "name";

// New definitions, each referenced once for the caller, who releases it.
OGRFeatureDefn* segments_definition(StreetFormat format, bool carried_names);
OGRFeatureDefn* names_definition();

// Fields and geometry of segment i or name i, in a feature of the
// definition above; texts in UTF-8, each byte as its Latin-1 character.
void fill_segment(OGRFeature& feature, const StreetContent& content, std::size_t i,
                  bool carried_names);
void fill_name(OGRFeature& feature, const StreetContent& content, std::size_t i);
