/*
 * Carries out the compare command: an old street file against a set, two sets, or a folder of old
 * files against a folder of sets. The entry point picks the route. A single pair goes through
 * compare_pair and is reported by one_pair, while folders runs compare_pair or without_set for
 * each pair, gathers the PairResults and then prints them with totals. Text and JSON are both
 * built from the same PairResult. Problems found in the inputs go to err as they are met, the
 * report to out.
 */
#include "inspector/command/compare_command.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "inspector/command/folder_pairs.h"
#include "inspector/command/stinfo_command.h"
#include "inspector/command/two_sets_compare.h"
#include "inspector/common/count_words.h"
#include "inspector/common/display_text.h"
#include "inspector/load/street_input.h"
#include "inspector/publish/reader_recovery.h"
#include "inspector/report/conversion_changes.h"
#include "inspector/report/set_comparison.h"
#include "inspector/report/summary_report.h"
#include "platform/common/path_names.h"

namespace stinfo::command {

namespace {

// The values 0 to 4 index the tally and the words in folders, so a new verdict or a new order must
// be matched there as well as in verdict_key.
enum class Verdict { kTranslation, kDifferences, kNoSet, kRefused, kUnreadable };

// One old file against one set.
struct PairResult {
  std::string old_name;
  std::string set_name;
  Verdict verdict = Verdict::kTranslation;
  std::vector<std::string> differences;
  std::size_t set_problems = 0;
  bool whole_set = true;
  std::string fewer_addresses;  // why the set has fewer address records, or ""
  std::string error;            // what could not be read, for kUnreadable
  // Stays as constructed when the old file is unreadable or refused, and is added to a folder's
  // totals all the same.
  report::ConversionCounts counts;
  int status = kStatusSound;
};

// Why a set has fewer address records than segments, which the old file
// tells: it had fewer itself, or the conversion ended Incomplete.
std::string fewer_addresses(const common::StreetContent& old, const common::StreetContent& set) {
  // Says nothing unless both the segment and the address file were read, as a count from an unread
  // file would look like a shortage. For a set that falls short, an old file with 10 segments and
  // 8 addresses gives the first note, one with 10 and 10 the Incomplete note.
  if (!set.set_files_read[0] || !set.set_files_read[1] ||
      set.address_records >= static_cast<std::int64_t>(set.new_segments.size())) {
    return "";
  }
  return "note: " + common::display_name(set.set_files[1]) + ": " +
         (old.address_records < old.segment_count
              ? "fewer address records than segments, as the old file has"
              : "fewer address records than segments, though the old file has one for every "
                "segment: the conversion that wrote the set ended Incomplete");
}

// The problems of both inputs go to err as they are found.
PairResult compare_pair(const std::string& old_name, const load::LoadedInput& old,
                        const std::string& set_name, const load::LoadedInput& set,
                        std::ostream& err) {
  PairResult r;
  r.old_name = old_name;
  r.set_name = set_name;
  if (!old.content || !set.content) {
    // The folder compare's word for an old file without its set.
    r.verdict = old.content && set.no_set ? Verdict::kNoSet : Verdict::kUnreadable;
    // The old file's error wins when both inputs failed.
    r.error = old.content ? set.error : old.error;
    r.status = kStatusTrouble;
    // The changes are counted from the old file alone, so they can be given even without a usable
    // set.
    if (old.content && !old.content->refused) {
      r.counts = report::conversion_counts(*old.content);
    }
    return r;
  }
  // A refused file has no translation to compare with, so the comparison stops here and the set's
  // own problems are not written.
  if (old.content->refused) {
    report::write_problem_messages(*old.content, err);
    r.verdict = Verdict::kRefused;
    r.status = kStatusTrouble;
    return r;
  }
  r.counts = report::conversion_counts(*old.content);
  report::write_problem_messages(*set.content, err);
  r.fewer_addresses = fewer_addresses(*old.content, *set.content);
  r.differences = report::compare_with_translation(*old.content, *set.content);
  r.set_problems = set.content->problems.size();
  r.whole_set = report::whole_set_read(*set.content);
  // Problems in the set spoil the verdict even when no difference was found, so kDifferences can
  // come with an empty list.
  const bool sound = r.differences.empty() && r.set_problems == 0;
  r.verdict = sound ? Verdict::kTranslation : Verdict::kDifferences;
  r.status = sound ? kStatusSound : kStatusProblems;
  return r;
}

// An old file with no set in the folder: refused or unreadable as it
// would be in a pair, else its changes count all the same.
PairResult without_set(const std::string& old_name, std::ostream& err) {
  PairResult r;
  r.old_name = old_name;
  r.verdict = Verdict::kNoSet;
  // Replaced below when the old file itself fails. A missing set counts as kStatusProblems here,
  // while compare_pair gives kStatusTrouble when the load of a set reports no_set.
  r.status = kStatusProblems;
  const load::LoadedInput old = load_street_input(old_name, load::InputKind::kOldFile);
  if (!old.content) {
    r.verdict = Verdict::kUnreadable;
    r.error = old.error;
    r.status = kStatusTrouble;
  } else if (old.content->refused) {
    report::write_problem_messages(*old.content, err);
    r.verdict = Verdict::kRefused;
    r.status = kStatusTrouble;
  } else {
    r.counts = report::conversion_counts(*old.content);
  }
  return r;
}

const char* verdict_key(Verdict v) {
  switch (v) {
    case Verdict::kTranslation:
      return "translation";
    case Verdict::kDifferences:
      return "differences";
    case Verdict::kNoSet:
      return "no set";
    case Verdict::kRefused:
      return "refused";
    case Verdict::kUnreadable:
      return "unreadable";
  }
  return "";
}

// Returns the text quoted and escaped. File names need not be UTF-8, and dump throws on bad bytes
// by default; the replace handler puts U+FFFD in their place instead.
std::string json_name(const std::string& name) {
  return nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One pair as a JSON object on one line.
std::string pair_json(const PairResult& r) {
  std::string differences = "[";
  for (std::size_t i = 0; i < r.differences.size(); ++i) {
    differences += (i == 0 ? "" : ", ") + json_name(r.differences[i]);
  }
  differences += "]";
  std::string text =
      "{\"old\": " + json_name(r.old_name) +
      ", \"set\": " + (r.set_name.empty() ? "null" : json_name(r.set_name)) + ", \"verdict\": \"" +
      verdict_key(r.verdict) + "\", \"status\": " + std::to_string(r.status) +
      ", \"difference_count\": " + std::to_string(r.differences.size()) +
      ", \"differences\": " + differences + ", \"set_problems\": " + std::to_string(r.set_problems);
  // The key is present only when an input could not be loaded; a refused file, or an old file with
  // no set in the folder, comes without it.
  if (!r.error.empty()) {
    text += ", \"error\": " + json_name(r.error);
  }
  return text + ", \"conversion_changes\": " + changes_json(conversion_changes(r.counts)) + "}";
}

int one_pair(const Options& o, const load::LoadedInput& old, const load::LoadedInput& set,
             std::ostream& out, std::ostream& err) {
  const PairResult r = compare_pair(o.files[0], old, o.files[1], set, err);
  const std::string old_name = common::display_name(r.old_name);
  const std::string set_name = common::display_name(r.set_name);
  // A refused pair has no error text, so it gets its own message; the old file's problems went to
  // err already.
  if (!r.error.empty()) {
    err << "stinfo: " << common::display_name(r.error) << '\n';
  } else if (r.verdict == Verdict::kRefused) {
    err << "stinfo: " << old_name
        << ": the translator does not read this file, so no set is its translation\n";
  }
  // JSON is written for failed pairs too, so it comes before the early return that keeps the text
  // report off out.
  if (o.json) {
    out << pair_json(r) << '\n';
    return r.status;
  }
  if (!r.error.empty() || r.verdict == Verdict::kRefused) {
    return r.status;
  }
  if (!r.fewer_addresses.empty()) {
    out << r.fewer_addresses << '\n';
  }
  report::write_difference_lines(r.differences, o.limit, out);
  const std::vector<report::ConversionChange> changes = conversion_changes(r.counts);
  const std::string beyond = changes.empty() ? "" : " beyond the conversion's rules";
  // Problems are only on standard error; the verdict counts them.
  const std::string problems =
      r.set_problems == 0
          ? ""
          : common::count_words(r.set_problems, "problem", "problems") + " in the set";
  // Only a whole set with no differences and no problems is called the translation. With no
  // differences but some problems or an unread file, the next branch says so with that limit. Any
  // difference leads to the last branch, which does not mention unread files.
  if (r.differences.empty() && r.whole_set && problems.empty()) {
    out << set_name << " is the translation of " << old_name << ": no differences" << beyond;
  } else if (r.differences.empty()) {
    out << set_name << ": no differences from the translation of " << old_name
        << (r.whole_set ? beyond
                        : " in the files that could be read" + (beyond.empty() ? "" : "," + beyond))
        << (problems.empty() ? "" : ", but " + problems);
  } else {
    out << common::count_words(r.differences.size(), "difference", "differences") << " between "
        << set_name << " and the translation of " << old_name
        << (problems.empty() ? "" : ", and " + problems);
  }
  out << '\n';
  write_change_lines(changes, out);
  return r.status;
}

// "N differences", "no differences", with the set's problems.
std::string pair_line(const PairResult& r) {
  switch (r.verdict) {
    case Verdict::kNoSet:
      return "no set";
    case Verdict::kRefused:
      return "a file the translator refuses";
    case Verdict::kUnreadable:
      return "unreadable: " + common::display_name(r.error);
    case Verdict::kTranslation:
    case Verdict::kDifferences:
      break;
  }
  std::string text = r.differences.empty()
                         ? "no differences"
                         : common::count_words(r.differences.size(), "difference", "differences");
  if (!r.whole_set && r.differences.empty()) {
    text += " in the files that could be read";
  }
  if (r.set_problems > 0) {
    text += ", " + common::count_words(r.set_problems, "problem", "problems") + " in the set";
  }
  return text;
}

int folders(const Options& o, std::ostream& out, std::ostream& err) {
  std::string reason;
  const std::optional<std::vector<FolderPair>> pairs = pair_folders(o.files[0], o.files[1], reason);
  if (!pairs) {
    err << "stinfo: " << common::display_name(reason) << '\n';
    return kStatusTrouble;
  }
  const publish::ReaderRecovery commits(true, err);  // a set a killed run left half published
  std::vector<PairResult> results;
  report::ConversionCounts total;
  int status = kStatusSound;
  std::size_t tally[5] = {};
  for (const FolderPair& pair : *pairs) {
    PairResult r;
    if (pair.set.empty()) {
      r = without_set(pair.old_file, err);
    } else {
      // Both loaded inputs are temporaries that die with this statement, so one pair's contents
      // are held at a time and only the PairResults add up.
      r = compare_pair(pair.old_file, load_street_input(pair.old_file, load::InputKind::kOldFile),
                       pair.set, load_street_input(pair.set, load::InputKind::kNewSet, &commits),
                       err);
    }
    add_counts(total, r.counts);
    // The largest pair status becomes the folder's, so a later pair with a lower one does not
    // reset it.
    status = std::max(status, r.status);
    ++tally[static_cast<int>(r.verdict)];
    results.push_back(std::move(r));
  }
  if (o.json) {
    out << "{\n  \"old_folder\": " << json_name(o.files[0])
        << ",\n  \"new_folder\": " << json_name(o.files[1]) << ",\n  \"status\": " << status
        << ",\n  \"pairs\": [";
    for (std::size_t i = 0; i < results.size(); ++i) {
      out << (i == 0 ? "\n    " : ",\n    ") << pair_json(results[i]);
    }
    out << (results.empty() ? "],\n" : "\n  ],\n")
        << "  \"conversion_changes\": " << changes_json(conversion_changes(total)) << "\n}\n";
    return status;
  }
  for (const PairResult& r : results) {
    out << common::display_name(r.old_name) << ": " << pair_line(r) << '\n';
  }
  // In the order of Verdict, whose values index tally.
  const char* const words[5] = {"without differences", "with differences or problems",
                                "without a set", "refused by the translator", "unreadable"};
  std::string parts;
  // Verdicts with no pairs are left out: tallies 2, 0, 1, 0, 0 give ": 2 without differences, 1
  // without a set", and a folder with no old files gets no colon at all.
  for (std::size_t v = 0; v < 5; ++v) {
    if (tally[v] > 0) {
      parts += (parts.empty() ? ": " : ", ") + std::to_string(tally[v]) + " " + words[v];
    }
  }
  out << common::count_words(results.size(), "old file", "old files") << " in "
      << common::display_name(o.files[0]) << parts << '\n';
  write_change_lines(conversion_changes(total), out);
  return status;
}

}  // namespace

// Reads o.files[0] and o.files[1] unchecked, so both names must be there already.
int compare(const Options& o, std::ostream& out, std::ostream& err) {
  // Only a folder as OLD is settled before loading; a file as OLD with a folder as NEW goes on to
  // load_street_input.
  const bool old_folder = v2to3::platform::is_folder_name(o.files[0]);
  if (old_folder && v2to3::platform::is_folder_name(o.files[1])) {
    return folders(o, out, err);
  }
  // A folder's old files are compared with a folder of sets only.
  if (old_folder) {
    err << "stinfo: " << common::display_name(o.files[1]) << ": "
        << (v2to3::platform::name_exists(o.files[1]) ? "not a folder" : "no such folder")
        << "; OLD " << common::display_name(o.files[0])
        << " is a folder, so NEW must be a folder of sets too\n";
    return kStatusTrouble;
  }
  const publish::ReaderRecovery commits(true, err);  // a set a killed run left half published
  const load::LoadedInput first = load::load_old_file_or_set(o.files[0], commits);
  const load::LoadedInput second =
      load_street_input(o.files[1], load::InputKind::kNewSet, &commits);
  const bool first_is_set = first.content && first.content->format == common::StreetFormat::kNewSet;
  // A set counts as read even when marked refused. A refused old file does not, so one_pair
  // reports the refusal and the advice on arguments below is skipped.
  const bool first_read = first.content && (first_is_set || !first.content->refused);
  // NEW gave no set but leads to an old file. With a set as OLD the advice is to swap the names;
  // with an old file as OLD it is to convert both.
  if (first_read && second.no_set && load::leads_to_old_file(o.files[1])) {
    const std::string a = common::display_name(o.files[0]);
    const std::string b = common::display_name(o.files[1]);
    err << "stinfo: " << b << ": an old file, not a set: "
        << (first_is_set ? "name the old file first (stinfo --compare " + b + " " + a + ")"
                         : std::string("--compare takes an old file and a set, or two sets; "
                                       "convert both with v2to3 and compare the sets"))
        << '\n';
    return kStatusTrouble;
  }
  // An unreadable first input is not taken for a set, so it goes to one_pair, which reports the
  // error and returns kStatusTrouble.
  return first_is_set ? compare_two_sets(o, first, second, out, err)
                      : one_pair(o, first, second, out, err);
}

}  // namespace stinfo::command
