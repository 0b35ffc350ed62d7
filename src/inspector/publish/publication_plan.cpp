// The plan of a publication's commit: a step for each staged file onto
// its final name, and with overwrite one for each declared name that this
// output did not write, as the journal records them (commit_journal.h).

#include <algorithm>

#include "inspector/common/display_text.h"
#include "inspector/publish/commit_journal.h"
#include "inspector/publish/output_publication.h"
#include "platform/common/path_separator.h"
#include "platform/publish/folder_files.h"

namespace stinfo::publish {

bool OutputPublication::plan(const std::vector<std::string>& staged_paths,
                             CommitJournal& journal) const {
  for (const std::string& staged : staged_paths) {
    const std::string* name = final_name_of(staged);
    if (name == nullptr) {
      refuse(staged, "not a file this output was checked for");
      return false;
    }
    CommitStep step;
    step.final_name = v2to3::platform::last_component(*name);
    step.staged = step.final_name;
    step.aside = tag_ + ".earlier-" + std::to_string(journal.steps.size());
    // Synced, and stamped as it is read once for the sync: the digest of its
    // bytes tells it later from anything written under its name since.
    const v2to3::platform::EntryState state =
        v2to3::platform::examine_entry(private_fd_.get(), step.staged);
    const bool regular =
        state.error == 0 && !state.is_link && state.kind == v2to3::platform::FileKind::kRegular;
    const int error = state.error != 0 ? state.error
                      : regular ? stamp_file_at(private_fd_.get(), step.staged, true, step.placed)
                                : 0;
    if (error != 0 || !regular) {
      if (error != 0) {
        report_failure(*name, error);
      } else {
        refuse(*name, "what was written is not a regular file");
      }
      return false;
    }
    step.may_replace = rules_.overwrite;
    const v2to3::platform::EntryState earlier =
        v2to3::platform::examine_entry(out_fd_.get(), step.final_name);
    if (earlier.error != 0) {
      report_failure(*name, earlier.error);
      return false;
    }
    if (rules_.overwrite && earlier.present()) {
      // Anything but a file or a link that appeared since the check stays,
      // and the output with it.
      if (!earlier.replaceable()) {
        refuse(*name, std::string("it is ") + common::file_kind_words(earlier.kind));
        return false;
      }
      step.had_earlier = true;
      step.earlier = earlier.stamp();
      if (!earlier.is_link) {
        copy_mode_and_owner(private_fd_.get(), step.staged, earlier);
      }
    }
    journal.steps.push_back(step);
  }
  // The names this output answers for but did not write this time (a
  // Shapefile's .prj without a coordinate system): with overwrite, an
  // earlier file under one, which would describe the new output wrongly,
  // goes.
  for (std::size_t i = 0; rules_.overwrite && i < names_.size(); ++i) {
    CommitStep step;
    step.kind = CommitStep::kSetAside;
    step.final_name = v2to3::platform::last_component(names_[i]);
    const bool written =
        std::any_of(journal.steps.begin(), journal.steps.end(),
                    [&step](const CommitStep& s) { return s.final_name == step.final_name; });
    const v2to3::platform::EntryState earlier =
        v2to3::platform::examine_entry(out_fd_.get(), step.final_name);
    if (earlier.error != 0) {
      report_failure(names_[i], earlier.error);
      return false;
    }
    if (written || !earlier.replaceable()) {
      continue;
    }
    step.aside = tag_ + ".unwritten-" + std::to_string(i);
    step.had_earlier = true;
    step.earlier = earlier.stamp();
    journal.steps.push_back(step);
  }
  return true;
}

}  // namespace stinfo::publish
