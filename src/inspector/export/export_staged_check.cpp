/*
 * Compares what the helper left in its staging folder with the plan, in both directions. The first
 * pass takes each entry and faults what is undeclared or not a plain file with a single name; the
 * second takes each planned file and faults one that is due but absent. The first fault ends the
 * check, and written is filled only when there is none.
 */
#include "inspector/export/export_staged_check.h"

#include <algorithm>

#include "inspector/common/display_text.h"
#include "inspector/export/name_pieces.h"

namespace stinfo::exports {

StagedCheck check_staged(const ExportPlan& plan, bool with_srs,
                         const std::vector<v2to3::platform::FolderEntry>& entries) {
  StagedCheck check;
  const auto beside_out = [&plan](const std::string& name) {
    return common::display_name(v2to3::platform::folder_prefix(plan.main) + name);
  };
  for (const v2to3::platform::FolderEntry& entry : entries) {
    // The match is exact, letter case included, so o.shp does not pass for a planned O.SHP.
    const auto file =
        std::find_if(plan.files.begin(), plan.files.end(), [&entry](const ExportFile& f) {
          return v2to3::platform::last_component(f.name) == entry.name;
        });
    if (file == plan.files.end()) {
      check.fault = "left " + beside_out(entry.name) + ", which is not a file of this export";
      return check;
    }
    if (entry.kind != v2to3::platform::FileKind::kRegular || entry.is_link) {
      check.fault = "left " + beside_out(entry.name) + ", which is not a regular file";
      return check;
    }
    // Another name of the same file, kept elsewhere, would change with OUT.
    if (entry.links != 1) {
      check.fault = "left " + beside_out(entry.name) + ", which has another name as well";
      return check;
    }
    if (file->due == ExportFileDue::kWithSrs && !with_srs) {
      check.fault = "left " + beside_out(entry.name) + ", which an export without --srs has not";
      return check;
    }
  }
  // Going by the plan gives written its order, OUT first, with full names and not the entries'
  // bare ones.
  for (const ExportFile& file : plan.files) {
    const std::string last = v2to3::platform::last_component(file.name);
    const bool there =
        std::any_of(entries.begin(), entries.end(),
                    [&last](const v2to3::platform::FolderEntry& e) { return e.name == last; });
    if (there) {
      // A missing .prj is a fault only with a coordinate system; without one it is simply left out
      // of the list.
      check.written.push_back(file.name);
    } else if (file.due == ExportFileDue::kAlways || with_srs) {
      check.fault = "ended as if it had exported, but did not write " + beside_out(last);
      // Names gathered before the fault are dropped, so a caller never gets part of an export.
      check.written.clear();
      return check;
    }
  }
  return check;
}

}  // namespace stinfo::exports
