#pragma once

// The three files of a set's tables (set_edits.h), written over the files
// as they were last published, so that a save changes only what the edits
// touched:
//
// - a record that no edit changed keeps its bytes, whatever it moved to;
// - a changed record keeps every byte of the fields the edit left alone,
//   and a changed field is written as a set written anew holds it (a text
//   with zeros behind its terminator);
// - the .st1 header changes only in the segment count and the bounds (the
//   bounds are computed again only when a segment's ends changed, or one
//   came or went), the .st3 header only in the name count, the .st2
//   header never.
//
// Without a base every byte is written anew, as the ogr2ogr path writes a
// set: the identities and versions, the title and P1 of the content, the
// bounds computed from the segments.

#include "inspector/driver/set_draft.h"
#include "inspector/driver/set_edits.h"

namespace stinfo::driver {

// base: the files the tables' origins point into, or null.
SetBytes patch_set(const SetTables& tables, const SetBytes* base);

}  // namespace stinfo::driver
