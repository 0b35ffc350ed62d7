#include "inspector/json_document.h"

#include <cmath>

#include "inspector/display_text.h"

using json = nlohmann::ordered_json;

namespace {

json text(const char* bytes) { return latin1_to_utf8(bytes); }

json segments(const StreetContent& content) {
  const bool old = content.format == StreetFormat::kOldFile;
  json list = json::array();
  for (std::size_t i = 0; i < segment_total(content); ++i) {
    const SegmentEnds e = segment_ends(content, i);
    json s = {{"x1", e.x1},
              {"y1", e.y1},
              {"x2", e.x2},
              {"y2", e.y2},
              {"carried_word", segment_carried_word(content, i)},
              {"kind", segment_kind(content, i)},
              {"subkind", segment_subkind(content, i)}};
    if (old) {
      s["attributes"] = content.old_segments[i].attributes;
    } else {
      s["flags"] = content.new_segments[i].flags;
    }
    list.push_back(std::move(s));
  }
  return list;
}

json addresses(const StreetContent& content) {
  json list = json::array();
  for (const AddressRecordV2& a : content.old_addresses) {
    list.push_back({{"first", a.first_address},
                    {"second", a.second_address},
                    {"tag1", text(a.tag1)},
                    {"tag2", text(a.tag2)},
                    {"tag3", text(a.tag3)}});
  }
  for (const AddressRecordV3& a : content.new_addresses) {
    list.push_back({{"left_from", a.left_from},
                    {"left_to", a.left_to},
                    {"right_from", a.right_from},
                    {"right_to", a.right_to},
                    {"left_tag1", text(a.left_tag1)},
                    {"right_tag1", text(a.right_tag1)},
                    {"left_tag3", text(a.left_tag3)},
                    {"right_tag3", text(a.right_tag3)}});
  }
  return list;
}

json bounds(const SegmentBounds& b) {
  return {{"min_x", b.min_x}, {"min_y", b.min_y}, {"max_x", b.max_x}, {"max_y", b.max_y}};
}

json findings(const std::vector<Finding>& list) {
  json out = json::array();
  for (const Finding& f : list) {
    out.push_back(f.file + ": " + latin1_to_utf8(f.text));
  }
  return out;
}

}  // namespace

json json_document(const StreetContent& content) {
  json doc;
  doc["format"] = format_key(content);
  if (content.format == StreetFormat::kOldFile) {
    doc["file"] = content.name;
    doc["header"] = latin1_to_utf8(content.header);
    doc["version"] = latin1_to_utf8(content.version);
  } else {
    doc["base"] = content.name;
    json files = json::array();
    for (int m = 0; m < 3; ++m) {
      files.push_back({{"file", content.set_files[m]},
                       {"identity", latin1_to_utf8(content.identities[m])},
                       {"version", latin1_to_utf8(content.versions[m])}});
    }
    doc["files"] = files;
  }
  doc["title"] = latin1_to_utf8(content.title);
  doc["p1"] = content.P1 && std::isfinite(*content.P1) ? json(*content.P1) : json(nullptr);
  doc["segment_count"] = content.segment_count;
  doc["name_count"] = content.name_count;
  doc["segments"] = segments(content);
  json names = json::array();
  for (const std::string& name : content.names) {
    names.push_back(latin1_to_utf8(name));
  }
  doc["names"] = names;
  doc["addresses"] = addresses(content);
  if (content.stored_bounds) {
    doc["bounds"] = bounds(*content.stored_bounds);
  }
  const std::optional<SegmentBounds> span = spanned_bounds(content);
  doc["spanned_bounds"] = span ? bounds(*span) : json(nullptr);
  doc["problems"] = findings(content.problems);
  doc["notes"] = findings(content.notes);
  return doc;
}

void write_json(const StreetContent& content, std::ostream& out) {
  // File names come from the system and may not be UTF-8; any such byte is
  // shown as U+FFFD rather than making the document invalid.
  out << json_document(content).dump(2, ' ', false, json::error_handler_t::replace)
      << '\n';
}
