/*
 * Turns the state of a name into the reason it may not be written, and an errno value into words;
 * the checks run in order and the first that applies answers.
 */
#include "inspector/publish/replace_rule.h"

#include <algorithm>
#include <cerrno>

#include "inspector/common/display_text.h"
#include "platform/common/error_words.h"

namespace stinfo::publish {

std::string replace_refusal(const v2to3::platform::EntryState& state, const OutputRules& rules) {
  const std::string link = state.is_link ? "a link to " : "";
  // For a link, kind is that of its target.
  if (state.is_link && state.kind == v2to3::platform::FileKind::kAbsent) {
    return "it is a link to nothing";
  }
  if (state.kind != v2to3::platform::FileKind::kAbsent &&
      state.kind != v2to3::platform::FileKind::kRegular) {
    return "it is " + link + common::file_kind_words(state.kind);
  }
  // Asked before overwrite, so that an input is never answered with the advice to use --overwrite.
  if (state.kind == v2to3::platform::FileKind::kRegular &&
      std::find(rules.inputs.begin(), rules.inputs.end(), state.target_identity) !=
          rules.inputs.end()) {
    return "it is " + link + "an input of this run";
  }
  if (state.kind != v2to3::platform::FileKind::kAbsent && !rules.overwrite) {
    return "it exists (--overwrite replaces it)";
  }
  return {};
}

std::string describe_error(int error) {
  // EEXIST means here that a name found free was taken before the new file reached it.
  return error == EEXIST ? "another file took the name meanwhile; it is left as it is"
                         : v2to3::platform::error_words(error, "no such folder");
}

}  // namespace stinfo::publish
