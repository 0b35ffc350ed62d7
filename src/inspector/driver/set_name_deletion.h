#pragma once

// A deletion of street names moves every later name one place up, and
// nothing remaps the carried words: a segment's carried word that indexes
// a deleted name or a later one would then name another street, or none.
// So a deletion is refused while one does, twice: when it is made, by the
// segments as edited (set_edits.h), and when the names are saved, by the
// segments as saved, which that save is published beside. A segments
// batch that frees the name may yet be dropped, or the carried word saved
// after the deletion; a segments batch saved first keeps the deletion.
// The segments in turn are published beside the names as saved: while a
// deletion waits for its save, a carried word set since that indexes the
// deleted place or a later one would name, in the files, another street
// than in the names as edited, so that save is refused too.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "format/street_set_v3.h"
#include "inspector/driver/set_edits.h"

namespace stinfo::driver {

// The segments whose carried word indexes place or a later name of a
// table of names (its length; a word past it indexes none), of those only
// marks when given: "the carried word of segment 2 and of 3 more
// segments", or none.
std::optional<std::string> carried_words_reaching(
    const std::vector<v2to3::format::SegmentRecordV3>& segments, std::size_t place,
    std::size_t names, const std::vector<bool>* only = nullptr);

// Before the names as edited are published over the tables as saved:
// none, or the refusal while a saved segment's carried word indexes the
// first saved name the edits delete or a later one.
std::optional<std::string> check_names_save(const SetTables& saved, const SetTables& edited);

// Before the segments as edited are published beside the names as saved:
// none, or the refusal while the names as edited delete a saved name and
// a segment's carried word set since the save (a segment's added, or
// changed) indexes it or a later saved name.
std::optional<std::string> check_segments_save(const SetTables& saved, const SetTables& edited);

}  // namespace stinfo::driver
