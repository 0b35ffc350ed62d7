#include "inspector/command/inspect_command.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "inspector/command/stinfo_command.h"
#include "inspector/common/display_text.h"
#include "inspector/draw/draw_options.h"
#include "inspector/draw/html_page.h"
#include "inspector/draw/svg_map.h"
#include "inspector/export/street_export.h"
#include "inspector/load/street_input.h"
#include "inspector/publish/output_publication.h"
#include "inspector/publish/reader_recovery.h"
#include "inspector/report/json_document.h"
#include "inspector/report/record_listing.h"
#include "inspector/report/summary_report.h"
#include "platform/common/output_files.h"

namespace stinfo::command {

namespace {

// What an output of this run may replace: never a file the run read, nor
// a member of the input it could not read, known by the descriptors it
// was read through or by what stands under the member's name.
publish::OutputRules output_rules(const load::OpenedInput& opened, const char* what,
                                  bool overwrite) {
  std::vector<v2to3::platform::FileIdentity> inputs;
  for (const load::OpenedFile& file : opened.files()) {
    if (file.fd >= 0) {
      if (const std::optional<v2to3::platform::FileIdentity> identity =
              v2to3::platform::identity_of_descriptor(file.fd)) {
        inputs.push_back(*identity);
      }
    } else if (file.identity) {
      inputs.push_back(*file.identity);
    }
  }
  return publish::OutputRules{what, overwrite, std::move(inputs)};
}

using Drawing = void (*)(const common::StreetContent&, const draw::DrawOptions&, std::ostream&);

// The map or the page into OUT, published whole; false after a message.
bool write_drawing(const common::StreetContent& content, const load::OpenedInput& opened,
                   const Options& o, const std::string& path, const char* what, Drawing draw,
                   std::ostream& out, std::ostream& err) {
  const draw::DrawOptions options{.names_from_carried_word =
                                      o.export_request.names_from_carried_word};
  return publish_single_output(
      path, output_rules(opened, what, o.export_request.overwrite),
      [&content, &options, draw](std::ostream& stream) { draw(content, options, stream); }, out,
      err);
}

// A member of the set that is there but could not be read: the outputs
// would be made of a set read in part, so none is made.
const load::OpenedFile* unreadable_member(const load::OpenedInput& opened) {
  const auto& files = opened.files();
  const auto found = std::find_if(files.begin(), files.end(), [](const load::OpenedFile& file) {
    return file.fd < 0 && file.identity.has_value();
  });
  return found == files.end() ? nullptr : &*found;
}

}  // namespace

int inspect(const Options& o, std::ostream& out, std::ostream& err) {
  // Opened once: whatever is made of the input reads these descriptors. A
  // commit that a killed run left on them is recovered first.
  const publish::ReaderRecovery commits(true, err);
  const load::OpenedInput opened(o.files[0], load::InputKind::kAny, &commits);
  const load::LoadedInput input = opened.load();
  if (!input.content) {
    err << "stinfo: " << common::display_name(input.error) << '\n';
    return kStatusTrouble;
  }
  const common::StreetContent& content = *input.content;
  const bool names = o.export_request.names_from_carried_word;
  const bool to_files = !o.svg.empty() || !o.html.empty() || !o.export_request.output.empty();
  if (o.json) {
    report::write_json(content, out, names);
  } else if (o.records || !to_files) {
    report::write_summary(content, out, opened.aside());
    if (o.records) {
      report::write_records(content, out, names);
    }
  } else {
    report::write_problem_messages(content, err);
  }
  // What could not be read as a street file gets no output file: its
  // summary reports the problem (status 1), but what was asked for cannot
  // be made.
  if (to_files && !is_street_content(content)) {
    err << "stinfo: " << common::display_name(content.name)
        << ": not read as a street file, so no output is written\n";
    return kStatusTrouble;
  }
  if (const load::OpenedFile* member = to_files ? unreadable_member(opened) : nullptr) {
    err << "stinfo: " << common::display_name(member->name)
        << ": a file of the set that cannot be read, so no output is written\n";
    return kStatusTrouble;
  }
  if (!o.svg.empty() &&
      !write_drawing(content, opened, o, o.svg, "the map", draw::write_svg_map, out, err)) {
    return kStatusTrouble;
  }
  if (!o.html.empty() &&
      !write_drawing(content, opened, o, o.html, "the page", draw::write_html_page, out, err)) {
    return kStatusTrouble;
  }
  if (!o.export_request.output.empty() &&
      !export_streets(content, opened.files(), o.export_request, err)) {
    return kStatusTrouble;
  }
  return has_problems(content) ? kStatusProblems : kStatusSound;
}

}  // namespace stinfo::command
