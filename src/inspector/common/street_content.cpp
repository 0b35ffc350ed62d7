/*
 * Answers questions about a loaded street database without the caller having to know its version.
 * The format field picks the old or the new tables in each accessor, and the functions that walk
 * all segments build on these accessors. Nothing here changes the content.
 */
#include "inspector/common/street_content.h"

#include <algorithm>

namespace stinfo::common {

// Counts the records decoded, which bounds every index below, and not segment_count, which is what
// the file claims.
std::size_t segment_total(const StreetContent& content) {
  return content.format == StreetFormat::kOldFile ? content.old_segments.size()
                                                  : content.new_segments.size();
}

// The index is not checked: it must be below segment_total, as in the other accessors that take
// one.
v2to3::format::SegmentEnds segment_ends(const StreetContent& content, std::size_t index) {
  if (content.format == StreetFormat::kOldFile) {
    const v2to3::format::SegmentRecordV2& s = content.old_segments[index];
    return v2to3::format::SegmentEnds{s.x1, s.y1, s.x2, s.y2};
  }
  const v2to3::format::SegmentRecordV3& s = content.new_segments[index];
  return v2to3::format::SegmentEnds{s.x1, s.y1, s.x2, s.y2};
}

std::uint16_t segment_carried_word(const StreetContent& content, std::size_t index) {
  return content.format == StreetFormat::kOldFile ? content.old_segments[index].carried_word
                                                  : content.new_segments[index].carried_word;
}

const std::string* name_by_carried_word(const StreetContent& content, std::size_t index) {
  const std::uint16_t word = segment_carried_word(content, index);
  // With 3 names, word 2 gives the last one and word 3 gives null. The pointer leads into
  // content.names and holds only while that table is unchanged.
  return word < content.names.size() ? &content.names[word] : nullptr;
}

bool carried_words_index_names(const StreetContent& content) {
  const std::size_t segments = segment_total(content);
  // Without this a content with no segments would pass the loop below and count as indexed.
  if (segments == 0 || content.names.empty()) {
    return false;
  }
  for (std::size_t i = 0; i < segments; ++i) {
    if (name_by_carried_word(content, i) == nullptr) {
      return false;
    }
  }
  return true;
}

std::uint16_t segment_kind(const StreetContent& content, std::size_t index) {
  return content.format == StreetFormat::kOldFile
             ? v2to3::format::kind_of_attributes(content.old_segments[index].attributes)
             : v2to3::format::kind_of_flags(content.new_segments[index].flags);
}

std::uint16_t segment_subkind(const StreetContent& content, std::size_t index) {
  return content.format == StreetFormat::kOldFile
             ? v2to3::format::subkind_of_attributes(content.old_segments[index].attributes)
             : v2to3::format::subkind_of_flags(content.new_segments[index].flags);
}

std::size_t address_total(const StreetContent& content) {
  return content.format == StreetFormat::kOldFile ? content.old_addresses.size()
                                                  : content.new_addresses.size();
}

std::optional<v2to3::format::SegmentBounds> spanned_bounds(const StreetContent& content) {
  const std::size_t count = segment_total(content);
  if (count == 0) {
    return std::nullopt;
  }
  const v2to3::format::SegmentEnds first = segment_ends(content, 0);
  // Starts from a real end point, since a box started at zero would always take in the origin.
  // Only one end of the first segment is used, so the loop begins at 0 again to include the other.
  v2to3::format::SegmentBounds b{first.x1, first.y1, first.x1, first.y1};
  for (std::size_t i = 0; i < count; ++i) {
    const v2to3::format::SegmentEnds s = segment_ends(content, i);
    b.min_x = std::min({b.min_x, s.x1, s.x2});
    b.min_y = std::min({b.min_y, s.y1, s.y2});
    b.max_x = std::max({b.max_x, s.x1, s.x2});
    b.max_y = std::max({b.max_y, s.y1, s.y2});
  }
  return b;
}

const char* format_key(const StreetContent& content) {
  return content.format == StreetFormat::kOldFile ? "street-v2" : "street-v3";
}

bool has_problems(const StreetContent& content) {
  return !content.problems.empty();
}

bool is_street_content(const StreetContent& content) {
  if (content.format == StreetFormat::kOldFile) {
    return !content.refused;
  }
  // Index 0 is the .st1 file. The other two are not asked for here, so a set can pass while its
  // .st2 or .st3 was not read.
  return content.set_files_read[0] && content.identities[0] == v2to3::format::kSt1Identity;
}

}  // namespace stinfo::common
