/*
 * Turns decoded content into lines of a label and a value for a person to read. write_summary
 * picks the block for an old file or a set, then writes what both share: spanned bounds, kinds,
 * conversion changes, notes, problems and a closing verdict. The verdict depends on the problems
 * alone, so notes do not alter it. write_problem_messages sends the problems by themselves to a
 * stream of the caller's choice.
 */
#include "inspector/report/summary_report.h"

#include <cstdio>
#include <map>

#include "inspector/common/count_words.h"
#include "inspector/common/display_text.h"
#include "inspector/report/conversion_changes.h"

namespace {

void line(std::ostream& out, const char* label, const std::string& value) {
  // Padding to 16 characters lines the values up. The longest label used here, "spanned bounds:",
  // has 15 and so keeps one space before its value. snprintf cuts a label of more than 23
  // characters instead of writing past the array.
  char padded[24];
  (void)std::snprintf(padded, sizeof padded, "%-16s", label);
  out << padded << value << '\n';
}

// Counts in nested maps, where a new entry starts at 0 and iteration runs in ascending order, so
// the output is sorted by kind and then subkind. Three segments of kind 1, subkind 0 and one of
// kind 1, subkind 2 give "kind 1: 4 (subkind 0: 3, subkind 2: 1)".
void write_kinds(const StreetContent& content, std::ostream& out) {
  // kind -> subkind -> segments
  std::map<int, std::map<int, int>> kinds;
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    ++kinds[segment_kind(content, i)][segment_subkind(content, i)];
  }
  if (kinds.empty()) {
    line(out, "kinds:", "none");
  }
  for (const auto& [kind, subkinds] : kinds) {
    int total = 0;
    std::string parts;
    for (const auto& [subkind, count] : subkinds) {
      total += count;
      parts += (parts.empty() ? "" : ", ") + std::string("subkind ") + std::to_string(subkind) +
               ": " + std::to_string(count);
    }
    // Only the first kind gets the label; the others pass an empty one, which is padded too, and
    // so line up beneath it.
    line(out, kinds.begin()->first == kind ? "kinds:" : "",
         "kind " + std::to_string(kind) + ": " + std::to_string(total) + " (" + parts + ")");
  }
}

void write_old_file(const StreetContent& content, std::ostream& out) {
  // An empty version is shown as the word unknown, not as an empty pair of quotes.
  line(out, "format:",
       "old street file (street-v2), version " +
           (content.version.empty() ? "unknown" : quoted_text(content.version)));
  line(out, "header:", quoted_text(content.header));
  line(out, "title:", quoted_text(content.title));
  line(out, "P1:", content.P1 ? real_text(*content.P1) : "not read");
  line(out, "segments:",
       std::to_string(content.segment_count) + " (capacity " + std::to_string(kSegmentCapacity) +
           ")");
  line(out, "street names:",
       std::to_string(content.name_count) + " (capacity " + std::to_string(kNameCapacity) + ")");
  line(out, "addresses:",
       count_words(content.old_addresses.size(), "record", "records") + " for " +
           count_words(content.old_segments.size(), "segment", "segments"));
}

void write_new_set(const StreetContent& content, std::ostream& out) {
  line(out, "format:",
       "version 3.0 set (street-v3), " + display_name(content.set_files[0]) + ", " +
           display_name(content.set_files[1]) + ", " + display_name(content.set_files[2]));
  // The labels are indexed by the same m as identities and versions.
  const char* const labels[3] = {"st1 identity:", "st2 identity:", "st3 identity:"};
  for (std::size_t m = 0; m < 3; ++m) {
    line(out, labels[m],
         quoted_text(content.identities[m]) + ", version " + quoted_text(content.versions[m]));
  }
  line(out, "title:", quoted_text(content.title));
  line(out, "P1:", content.P1 ? real_text(*content.P1) : "not read");
  line(out, "segments:", std::to_string(content.segment_count));
  line(out, "street names:", std::to_string(content.name_count));
  // These counts are of the records decoded, while the segments line above shows the count the
  // header gives. In a file that was cut short the two differ.
  line(out, "addresses:",
       count_words(content.new_addresses.size(), "record", "records") + " for " +
           count_words(content.new_segments.size(), "segment", "segments"));
  line(out,
       "stored bounds:", content.stored_bounds ? bounds_text(*content.stored_bounds) : "not read");
}

}  // namespace

void write_summary(const StreetContent& content, std::ostream& out, const std::string& aside) {
  out << display_name(content.name) << aside << '\n';
  if (content.format == StreetFormat::kOldFile) {
    write_old_file(content, out);
  } else {
    write_new_set(content, out);
  }
  // Worked out from the segments themselves, so it can be held against the stored bounds printed
  // for a set.
  const std::optional<SegmentBounds> span = spanned_bounds(content);
  line(out, "spanned bounds:", span ? bounds_text(*span) : "none (no segments)");
  write_kinds(content, out);
  if (carried_words_index_names(content)) {
    line(out, "carried words:", "all index the street names (see --names-from-carried-word)");
  }
  // Called without a test of the format, so a change to these functions must allow for a set as
  // well as an old file.
  write_change_lines(conversion_changes(conversion_counts(content)), out);
  for (const Finding& note : content.notes) {
    out << "note: " << display_name(note.file) << ": " << note.text << '\n';
  }
  for (const Finding& problem : content.problems) {
    out << "problem: " << display_name(problem.file) << ": " << problem.text << '\n';
  }
  // One problem gives "1 problem found", two give "2 problems found".
  out << (content.problems.empty() ? "sound: no problems found"
                                   : std::to_string(content.problems.size()) + " problem" +
                                         (content.problems.size() == 1 ? "" : "s") + " found")
      << '\n';
}

// Writes nothing when there are no problems.
void write_problem_messages(const StreetContent& content, std::ostream& err) {
  for (const Finding& problem : content.problems) {
    err << "stinfo: " << display_name(problem.file) << ": " << problem.text << '\n';
  }
}
