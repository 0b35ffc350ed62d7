// The editing side of a layer of a set open for update: each write call
// decodes the feature as the ogr2ogr path does (street_feature_records.cpp)
// and hands the record to the session, which checks it against the whole
// table; a batch is saved, dropped or left for SyncToDisk and the close.

#include <cpl_error.h>

#include <memory>

#include "inspector/common/display_text.h"
#include "inspector/driver/ogr_streetfile.h"

namespace stinfo::driver {

namespace {

const char* layer_name(StreetTable table) {
  return table == StreetTable::kSegments ? kSegmentsLayer : kNamesLayer;
}

const char* index_field(StreetTable table) {
  return table == StreetTable::kSegments ? "segment" : "name_index";
}

std::string no_feature(const std::string& set, StreetTable table, std::int64_t fid) {
  return set + ": " + layer_name(table) + ": no feature has FID " + std::to_string(fid);
}

using ShownName = std::optional<std::string>;  // UTF-8; none for null

ShownName name_at(const common::StreetContent& content, std::uint16_t word) {
  return word < content.names.size() ? ShownName(common::latin1_to_utf8(content.names[word]))
                                     : std::nullopt;
}

// The name field (NAMES_FROM_CARRIED_WORD) only shows the name the
// carried word indexes, which the set holds in the street names: it must
// give that name, the one it showed before the edit, or (a new segment)
// none; any other value would be an edit the save drops.
std::optional<std::string> check_carried_name(OGRFeature& feature,
                                              const common::StreetContent& content,
                                              std::uint16_t word, const ShownName& before,
                                              bool adding) {
  const int at = feature.GetFieldIndex(kCarriedNameField);
  const ShownName given = at >= 0 && feature.IsFieldSetAndNotNull(at)
                              ? ShownName(feature.GetFieldAsString(at))
                              : std::nullopt;
  const ShownName indexed = name_at(content, word);
  if (given == indexed || (adding && !given) || (!adding && given == before)) {
    return std::nullopt;
  }
  const auto text = [](const ShownName& name) { return name ? "\"" + *name + "\"" : "null"; };
  return std::string(kCarriedNameField) + " " + text(given) +
         " is not the street name its carried word indexes (" + text(indexed) +
         "): the field shows the street_names layer's name at carried_wd; change carried_wd, "
         "or the name in the street_names layer";
}

}  // namespace

OGRErr StreetReadLayer::answer(const std::optional<std::string>& refusal, OGRErr failure) const {
  // What a save's publication said all the same comes first, so that a
  // failure stays GDAL's last message, which QGIS shows.
  if (const std::string notes = session_ != nullptr ? session_->take_notes() : ""; !notes.empty()) {
    CPLError(CE_Warning, CPLE_AppDefined, "%s", notes.c_str());
  }
  if (!refusal) {
    return OGRERR_NONE;
  }
  CPLError(CE_Failure, CPLE_AppDefined, "%s", refusal->c_str());
  return failure;
}

OGRErr StreetReadLayer::edit(OGRFeature* feature, bool adding) {
  if (session_ == nullptr) {
    return refuse_change();
  }
  const std::int64_t fid = feature->GetFID();
  const std::optional<std::size_t> found = place_of(session_->tables(), table_, fid);
  if (!adding && !found) {
    return answer(no_feature(session_->files()[0], table_, fid), OGRERR_NON_EXISTING_FEATURE);
  }
  const std::size_t place = adding ? count() : *found;
  // A null index field is the record's place: a new feature need not
  // know it, and an edit never changes it.
  std::unique_ptr<OGRFeature> copy(feature->Clone());
  const int at = copy->GetFieldIndex(index_field(table_));
  if (at >= 0 && !copy->IsFieldSetAndNotNull(at)) {
    copy->SetField(at, static_cast<GIntBig>(place));
  }
  const std::string name = session_->files()[0];
  const auto label = [&](std::int64_t index) {
    return name + ": " + feature_label(layer_name(table_), fid, index_field(table_), index) + ": ";
  };
  // What the name field showed before the edit.
  const ShownName shown = !adding && carried_names_
                              ? name_at(content(), content().new_segments[place].carried_word)
                              : std::nullopt;
  std::int64_t given = adding ? fid : 0;
  const std::optional<std::string> refusal =
      session_->change(table_, [&](SetTables& tables) -> std::optional<std::string> {
        RecordOrRefusal decoded;
        std::optional<std::string> wrong;
        if (table_ == StreetTable::kSegments) {
          DraftSegment segment;
          decoded = segment_from_feature(*copy, segment);
          if (!decoded.refusal && carried_names_) {
            decoded.refusal = check_carried_name(*copy, tables.content, segment.record.carried_word,
                                                 shown, adding);
          }
          if (!decoded.refusal) {
            wrong = adding ? add_segment(tables, decoded.index, segment, given)
                           : replace_segment(tables, fid, decoded.index, segment);
          }
        } else {
          DraftName record;
          decoded = name_from_feature(*copy, record);
          if (!decoded.refusal) {
            wrong = adding ? add_name(tables, decoded.index, record, given)
                           : replace_name(tables, fid, decoded.index, record);
          }
        }
        const std::optional<std::string>& why = decoded.refusal ? decoded.refusal : wrong;
        if (!why) {
          return std::nullopt;
        }
        return label(static_cast<std::int64_t>(place)) + *why;
      });
  if (!refusal && adding) {
    feature->SetFID(given);
  }
  return answer(refusal, OGRERR_FAILURE);
}

OGRErr StreetReadLayer::ISetFeature(OGRFeature* feature) {
  return edit(feature, false);
}

OGRErr StreetReadLayer::ICreateFeature(OGRFeature* feature) {
  return edit(feature, true);
}

OGRErr StreetReadLayer::DeleteFeature(GIntBig fid) {
  if (session_ == nullptr) {
    return refuse_change();
  }
  const std::optional<std::size_t> place = place_of(session_->tables(), table_, fid);
  if (!place) {
    return answer(no_feature(session_->files()[0], table_, fid), OGRERR_NON_EXISTING_FEATURE);
  }
  const std::string label = session_->files()[0] + ": " +
                            feature_label(layer_name(table_), fid, index_field(table_),
                                          static_cast<std::int64_t>(*place)) +
                            ": ";
  return answer(session_->change(table_,
                                 [&](SetTables& tables) -> std::optional<std::string> {
                                   auto why = table_ == StreetTable::kSegments
                                                  ? delete_segment(tables, fid)
                                                  : delete_name(tables, fid);
                                   return why ? std::optional(label + *why) : std::nullopt;
                                 }),
                OGRERR_FAILURE);
}

OGRErr StreetReadLayer::StartTransaction() {
  if (session_ == nullptr) {
    return OGRLayer::StartTransaction();
  }
  return answer(session_->start(table_), OGRERR_FAILURE);
}

OGRErr StreetReadLayer::CommitTransaction() {
  if (session_ == nullptr) {
    return OGRLayer::CommitTransaction();
  }
  return answer(session_->save(table_), OGRERR_FAILURE);
}

OGRErr StreetReadLayer::RollbackTransaction() {
  if (session_ == nullptr) {
    return OGRLayer::RollbackTransaction();
  }
  // What was changed outside a batch waits for its save, as documented.
  if (!session_->in_batch(table_)) {
    return answer(session_->files()[0] + ": " + layer_name(table_) +
                      ": no batch is open to roll back; the changes made outside a batch wait "
                      "for the next save",
                  OGRERR_FAILURE);
  }
  session_->drop(table_);
  return OGRERR_NONE;
}

OGRErr StreetReadLayer::SyncToDisk() {
  // Inside a batch its commit saves it.
  if (session_ == nullptr || session_->in_batch(table_)) {
    return OGRERR_NONE;
  }
  return answer(session_->save(table_), OGRERR_FAILURE);
}

}  // namespace stinfo::driver
