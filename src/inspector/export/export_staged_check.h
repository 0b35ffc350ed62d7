#pragma once

// stinfo's check of what the export helper left in the private folder
// before anything of it is published: every file the plan says is due
// is there as a regular file, a file due only with a coordinate system
// only with one, and nothing else.

#include <string>
#include <vector>

#include "inspector/export/export_names.h"
#include "platform/publish/folder_entries.h"

namespace stinfo::exports {

struct StagedCheck {
  std::string fault;  // empty: fit to publish
  // The declared names written, in the plan's order (OUT first).
  std::vector<std::string> written;
};

// entries are the private folder's; with_srs tells whether the export has
// a coordinate system. A fault ends a sentence "the export helper PATH
// ...", naming the file as it would be beside OUT.
StagedCheck check_staged(const ExportPlan& plan, bool with_srs,
                         const std::vector<v2to3::platform::FolderEntry>& entries);

}  // namespace stinfo::exports
