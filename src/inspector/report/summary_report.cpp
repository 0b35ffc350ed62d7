/*
 * Turns one decoded StreetContent into labelled lines of text on a caller's stream. The format
 * field picks the old-file or the set block; the spanned bounds, the kinds table, the conversion
 * changes, the notes and the problems then follow for both, and a verdict closes the summary.
 * Nearly all labelled rows go through one padding helper, which keeps the values in a column. The
 * content is only read, and no state is kept between calls, so the summary and the problem
 * messages can be written in either order.
 */
#include "inspector/report/summary_report.h"

#include <cstdio>
#include <map>

#include "inspector/common/count_words.h"
#include "inspector/common/display_text.h"
#include "inspector/report/conversion_changes.h"

namespace stinfo::report {

namespace {

void line(std::ostream& out, const char* label, const std::string& value) {
  // Values start at column 16, so "title:" gets ten spaces and "spanned bounds:" just one. A label
  // of 16 characters or more would touch its value, and one over 23 would be cut to fit the
  // buffer.
  char padded[24];
  (void)std::snprintf(padded, sizeof padded, "%-16s", label);
  out << padded << value << '\n';
}

void write_kinds(const common::StreetContent& content, std::ostream& out) {
  // kind -> subkind -> segments
  std::map<int, std::map<int, int>> kinds;
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    // A kind or subkind seen for the first time starts at zero, so the increment needs no check.
    // The maps also keep the rows in ascending order.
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
    // Only the lowest kind carries the label; later rows leave it blank. Segments (1,0), (1,0),
    // (1,2) and (3,0) give "kind 1: 3 (subkind 0: 2, subkind 2: 1)", then "kind 3: 1 (subkind 0:
    // 1)".
    line(out, kinds.begin()->first == kind ? "kinds:" : "",
         "kind " + std::to_string(kind) + ": " + std::to_string(total) + " (" + parts + ")");
  }
}

void write_old_file(const common::StreetContent& content, std::ostream& out) {
  line(out, "format:",
       "old street file (street-v2), version " +
           (content.version.empty() ? "unknown" : common::quoted_text(content.version)));
  line(out, "header:", common::quoted_text(content.header));
  line(out, "title:", common::quoted_text(content.title));
  line(out, "P1:", content.P1 ? common::real_text(*content.P1) : "not read");
  line(out, "segments:",
       std::to_string(content.segment_count) + " (capacity " +
           std::to_string(v2to3::format::kSegmentCapacity) + ")");
  line(out, "street names:",
       std::to_string(content.name_count) + " (capacity " +
           std::to_string(v2to3::format::kNameCapacity) + ")");
  // These counts are the sizes of the decoded tables, while the segments row prints segment_count,
  // so the two can differ.
  line(out, "addresses:",
       common::count_words(content.old_addresses.size(), "record", "records") + " for " +
           common::count_words(content.old_segments.size(), "segment", "segments"));
}

void write_new_set(const common::StreetContent& content, std::ostream& out) {
  line(out, "format:",
       "version 3.0 set (street-v3), " + common::display_name(content.set_files[0]) + ", " +
           common::display_name(content.set_files[1]) + ", " +
           common::display_name(content.set_files[2]));
  const char* const labels[3] = {"st1 identity:", "st2 identity:", "st3 identity:"};
  for (std::size_t m = 0; m < 3; ++m) {
    // One index m selects label, identity and version, so the three arrays must keep the same file
    // order.
    line(out, labels[m],
         common::quoted_text(content.identities[m]) + ", version " +
             common::quoted_text(content.versions[m]));
  }
  line(out, "title:", common::quoted_text(content.title));
  line(out, "P1:", content.P1 ? common::real_text(*content.P1) : "not read");
  line(out, "segments:", std::to_string(content.segment_count));
  line(out, "street names:", std::to_string(content.name_count));
  line(out, "addresses:",
       common::count_words(content.new_addresses.size(), "record", "records") + " for " +
           common::count_words(content.new_segments.size(), "segment", "segments"));
  line(out, "stored bounds:",
       content.stored_bounds ? common::bounds_text(*content.stored_bounds) : "not read");
}

}  // namespace

void write_summary(const common::StreetContent& content, std::ostream& out,
                   const std::string& aside) {
  // The aside is joined to the name with nothing between, so a caller must include its own leading
  // space.
  out << common::display_name(content.name) << aside << '\n';
  if (content.format == common::StreetFormat::kOldFile) {
    write_old_file(content, out);
  } else {
    write_new_set(content, out);
  }
  const std::optional<v2to3::format::SegmentBounds> span = spanned_bounds(content);
  line(out, "spanned bounds:", span ? common::bounds_text(*span) : "none (no segments)");
  write_kinds(content, out);
  if (carried_words_index_names(content)) {
    line(out, "carried words:", "all index the street names (see --names-from-carried-word)");
  }
  write_change_lines(conversion_changes(conversion_counts(content)), out);
  for (const common::Finding& note : content.notes) {
    out << "note: " << common::display_name(note.file) << ": " << note.text << '\n';
  }
  for (const common::Finding& problem : content.problems) {
    out << "problem: " << common::display_name(problem.file) << ": " << problem.text << '\n';
  }
  // Notes do not affect the verdict; one problem gives "1 problem found", two give "2 problems
  // found". The outer parentheses are needed because << binds tighter than ?:.
  out << (content.problems.empty() ? "sound: no problems found"
                                   : std::to_string(content.problems.size()) + " problem" +
                                         (content.problems.size() == 1 ? "" : "s") + " found")
      << '\n';
}

// Writes nothing when there are no problems, and leaves notes out.
void write_problem_messages(const common::StreetContent& content, std::ostream& err) {
  for (const common::Finding& problem : content.problems) {
    err << "stinfo: " << common::display_name(problem.file) << ": " << problem.text << '\n';
  }
}

}  // namespace stinfo::report
