/*
 * Compares two loaded sets and reports the outcome either as one line of JSON or as difference
 * lines followed by a sentence, with a matching exit status. Messages about problems inside the
 * sets go to err in both forms, which leaves out to the result alone. The first input must already
 * hold content, since it is dereferenced without a test; only the second may have failed to load.
 */
#include "inspector/command/two_sets_compare.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "inspector/command/stinfo_command.h"
#include "inspector/common/count_words.h"
#include "inspector/common/display_text.h"
#include "inspector/report/set_comparison.h"
#include "inspector/report/summary_report.h"

namespace stinfo::command {

namespace {

// "1 problem in a and 2 problems in b", naming only a set that has some.
std::string problems_text(std::size_t first, const std::string& a, std::size_t second,
                          const std::string& b) {
  // Stays empty when both counts are 0, which the closing sentence relies on to leave the clause
  // out; counts of 0 and 2 give "2 problems in b".
  std::string text;
  for (const auto& [count, name] : {std::pair{first, a}, std::pair{second, b}}) {
    if (count > 0) {
      text += (text.empty() ? "" : " and ") + common::count_words(count, "problem", "problems") +
              " in " + name;
    }
  }
  return text;
}

void write_json(const Options& o, const char* verdict, int status,
                const std::vector<std::string>& differences, std::size_t first_problems,
                std::size_t second_problems, const std::string& error, std::ostream& out) {
  nlohmann::ordered_json document = {{"first", o.files[0]},
                                     {"second", o.files[1]},
                                     {"verdict", verdict},
                                     {"status", status},
                                     {"difference_count", differences.size()},
                                     {"differences", differences},
                                     {"first_problems", first_problems},
                                     {"second_problems", second_problems}};
  if (!error.empty()) {
    document["error"] = error;
  }
  // Indent -1 keeps the document on one line. The replace handler puts U+FFFD for bytes that are
  // not valid UTF-8, which a file name can hold; the default handler would throw.
  out << document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace

int compare_two_sets(const Options& o, const load::LoadedInput& first,
                     const load::LoadedInput& second, std::ostream& out, std::ostream& err) {
  if (!second.content) {
    err << "stinfo: " << common::display_name(second.error) << '\n';
    if (o.json) {
      write_json(o, second.no_set ? "no set" : "unreadable", kStatusTrouble, {}, 0, 0, second.error,
                 out);
    }
    return kStatusTrouble;
  }
  const common::StreetContent& a = *first.content;
  const common::StreetContent& b = *second.content;
  report::write_problem_messages(a, err);
  report::write_problem_messages(b, err);
  const std::vector<std::string> differences = report::compare_sets(a, b);
  // Problems count against the verdict even when no field differs: two equal sets with 1 problem
  // in the first give status 1 and an empty list of differences.
  const bool same = differences.empty() && a.problems.empty() && b.problems.empty();
  const int status = same ? kStatusSound : kStatusProblems;
  if (o.json) {
    // The JSON carries the full list of differences; o.limit applies only to the text form.
    write_json(o, same ? "same" : "differences", status, differences, a.problems.size(),
               b.problems.size(), "", out);
    return status;
  }
  report::write_difference_lines(differences, o.limit, out);
  const std::string a_name = common::display_name(a.name);
  const std::string b_name = common::display_name(b.name);
  const std::string problems = problems_text(a.problems.size(), a_name, b.problems.size(), b_name);
  if (!differences.empty()) {
    out << common::count_words(differences.size(), "difference", "differences") << " between "
        << a_name << " and " << b_name << (problems.empty() ? "" : ", and " + problems);
  } else if (report::whole_set_read(a) && report::whole_set_read(b)) {
    // Said only when both sets were read whole, since an unread file could hide a difference.
    out << a_name << " and " << b_name << " are the same, field by field"
        << (problems.empty() ? "" : ", but " + problems);
  } else {
    out << a_name << " and " << b_name << ": no differences in the files that could be read"
        << (problems.empty() ? "" : ", but " + problems);
  }
  out << '\n';
  return status;
}

}  // namespace stinfo::command
