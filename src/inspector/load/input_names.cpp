#include "inspector/load/input_names.h"

#include <vector>

#include "inspector/load/names_apart_from_case.h"
#include "platform/common/ascii_case.h"
#include "platform/common/path_names.h"

namespace stinfo::load {

namespace {

// The old file name leads to when typed, as the translator finds it.
std::string typed_old_name(const std::string& path) {
  return v2to3::platform::extension_part(path).empty() ? path + ".st" : path;
}

}  // namespace

// The set file's extension index, 0 to 2, or -1 when path names no set file.
int set_member_index(const std::string& path) {
  const std::string ext = v2to3::platform::ascii_lower(v2to3::platform::extension_part(path));
  for (std::size_t m = 0; m < 3; ++m) {
    if (ext == kSetExtensions[m]) {
      return static_cast<int>(m);
    }
  }
  return -1;
}

// The member's name beside the base: in the letter case the user wrote
// when such a file is there, else in the other case, else the one name
// spelt so apart from letter case, as the translator finds a name
// (mix.ST1 finds mix.st2 and mix.St3); else as written.
std::string member_path(const std::string& base, std::size_t m, bool upper_case) {
  std::string written =
      base + (upper_case ? v2to3::platform::ascii_upper(kSetExtensions[m]) : kSetExtensions[m]);
  std::string other =
      base + (upper_case ? kSetExtensions[m] : v2to3::platform::ascii_upper(kSetExtensions[m]));
  if (v2to3::platform::is_regular_file_name(written)) {
    return written;
  }
  if (v2to3::platform::is_regular_file_name(other)) {
    return other;
  }
  const std::vector<std::string> found = spelt_apart_from_case(written);
  return found.size() == 1 ? found[0] : written;
}

bool any_member_present(const std::string& base) {
  for (std::size_t m = 0; m < 3; ++m) {
    if (v2to3::platform::is_regular_file_name(base + kSetExtensions[m]) ||
        v2to3::platform::is_regular_file_name(base +
                                              v2to3::platform::ascii_upper(kSetExtensions[m]))) {
      return true;
    }
  }
  return false;
}

// The old file a name leads to, as the translator finds it; "" when none.
std::string old_file_for(const std::string& path) {
  if (v2to3::platform::name_exists(path)) {
    return path;
  }
  std::string typed = typed_old_name(path);
  if (v2to3::platform::name_exists(typed)) {
    return typed;
  }
  const std::vector<std::string> found = spelt_apart_from_case(typed);
  return found.size() == 1 ? found[0] : "";
}

// The base of the one set spelt as path apart from letter case; "" when
// there is none or more than one.
std::string set_apart_from_case(const std::string& path) {
  const std::vector<std::string> found = spelt_apart_from_case(path, {".st1", ".st2", ".st3"});
  return found.size() == 1 ? found[0] : "";
}

// What a name that leads to nothing was looked for as, or which names
// match it apart from letter case when more than one does.
std::string looked_for(const std::string& path, bool set_too) {
  const std::string typed = typed_old_name(path);
  std::vector<std::string> matches = spelt_apart_from_case(typed);
  const char* what = "files";
  if (matches.size() < 2 && set_too && v2to3::platform::extension_part(path).empty()) {
    matches = spelt_apart_from_case(path, {".st1", ".st2", ".st3"});
    what = "sets";
  }
  if (matches.size() >= 2) {
    std::string names;
    for (std::size_t i = 0; i < matches.size(); ++i) {
      names += (i == 0 ? "" : i + 1 == matches.size() ? " and " : ", ") + matches[i];
    }
    return path + ": cannot open: " +
           (matches.size() == 2 ? std::string("two") : std::to_string(matches.size())) + " " +
           what + " match " + (std::string(what) == "files" ? typed : path) +
           " apart from letter case (" + names + "): rename " +
           (matches.size() == 2 ? "one of them" : "all but one");
  }
  if (!v2to3::platform::extension_part(path).empty()) {
    return path +
           ": cannot open: no such file (looked for it and a name spelt so apart from "
           "letter case)";
  }
  return path + ": cannot open: no such file (looked for " + path + ", " + path + ".st" +
         (set_too ? ", the set " + path + ".st1, .st2, .st3," : "") +
         " and names spelt so apart from letter case)";
}

}  // namespace stinfo::load
