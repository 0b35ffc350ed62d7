#include "inspector/driver/set_name_deletion.h"

namespace stinfo::driver {

std::optional<std::string> carried_words_reaching(
    const std::vector<v2to3::format::SegmentRecordV3>& segments, std::size_t place,
    std::size_t names, const std::vector<bool>* only) {
  std::size_t pointing = 0;
  std::optional<std::size_t> first;
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const std::size_t word = segments[s].carried_word;
    if (word >= place && word < names && (only == nullptr || (*only)[s])) {
      first = first ? first : s;
      ++pointing;
    }
  }
  if (!first) {
    return std::nullopt;
  }
  return "the carried word of segment " + std::to_string(*first) +
         (pointing > 1 ? " and of " + std::to_string(pointing - 1) + " more segments" : "");
}

namespace {

// The edits keep the saved names they do not delete in order, then the
// new ones: the first place that no longer holds its saved name is the
// first name deleted, and every carried word from there on would move.
std::size_t first_moved_name(const SetTables& saved, const SetTables& edited) {
  const std::size_t names = saved.content.names.size();
  const std::vector<std::optional<std::size_t>>& origins = edited.name_origins;
  std::size_t gone = 0;
  while (gone < names && gone < origins.size() && origins[gone] == gone) {
    ++gone;
  }
  return gone;
}

}  // namespace

std::optional<std::string> check_names_save(const SetTables& saved, const SetTables& edited) {
  const std::size_t gone = first_moved_name(saved, edited);
  const std::optional<std::string> reaching =
      carried_words_reaching(saved.content.new_segments, gone, saved.content.names.size());
  if (!reaching) {
    return std::nullopt;
  }
  return "in the segments as saved " + *reaching + " indexes name_index " + std::to_string(gone) +
         ", which it deletes, or a later name, and a deletion moves every later name one place "
         "up; save the segments layer with those carried words changed first";
}

std::optional<std::string> check_segments_save(const SetTables& saved, const SetTables& edited) {
  // A carried word as saved still names in the files what it named; one
  // set anew was judged by the names as edited.
  const std::vector<v2to3::format::SegmentRecordV3>& segments = edited.content.new_segments;
  std::vector<bool> set_anew(segments.size(), true);
  for (std::size_t s = 0; s < segments.size(); ++s) {
    const std::optional<std::size_t> origin = edited.segment_origins[s];
    set_anew[s] =
        !origin || saved.content.new_segments[*origin].carried_word != segments[s].carried_word;
  }
  const std::size_t gone = first_moved_name(saved, edited);
  const std::optional<std::string> reaching =
      carried_words_reaching(segments, gone, saved.content.names.size(), &set_anew);
  if (!reaching) {
    return std::nullopt;
  }
  return *reaching + " indexes name_index " + std::to_string(gone) +
         " or a later name, which names one street in the street names as saved and another, "
         "or none, in those as edited, whose deletion is not saved yet; save the street names "
         "layer first";
}

}  // namespace stinfo::driver
