#pragma once

// Writes the street file into the formats GIS programs open, through
// GDAL: layer "segments" (a line per segment, with its fields and address
// fields) and layer "street_names", as the StreetFile driver
// (inspector/driver/) reads them, with the fields below. In a build with
// GDAL the work is done by the export helper (street_export_protocol.h), a
// program of its own, and stinfo publishes what it wrote; a build without
// GDAL has this interface too, and says that export needs GDAL.

#include <ostream>
#include <span>
#include <string>

#include "inspector/common/street_content.h"
#include "inspector/export/export_names.h"
#include "inspector/load/street_input.h"

namespace stinfo::exports {

struct ExportRequest {
  std::string output;  // empty: no export asked for
  std::string driver;  // a GDAL driver name; empty: follow the output's extension
  std::string srs;     // empty: no coordinate system
  bool overwrite = false;
  // The user's word that each segment's carried word indexes the names
  // table: the segments layer then has the field "name".
  bool names_from_carried_word = false;
};

// One field of the export's layers, the same in every format. No name is
// longer than ten characters, all a DBF holds, so no driver changes one.
struct ExportField {
  const char* name;
  int text_width;  // 0: an integer
};

inline constexpr ExportField kSegmentFields[] = {
    {"segment", 0}, {"kind", 0}, {"subkind", 0}, {"carried_wd", 0}};
// The address fields of an old file's segment, then of a set's.
inline constexpr ExportField kOldAddressFields[] = {
    {"first", 0}, {"second", 0}, {"tag1", 2}, {"tag2", 2}, {"tag3", 5}};
inline constexpr ExportField kSetAddressFields[] = {
    {"left_from", 0}, {"left_to", 0},    {"right_from", 0}, {"right_to", 0},
    {"left_tag1", 2}, {"right_tag1", 2}, {"left_tag3", 5},  {"right_tag3", 5}};
inline constexpr ExportField kNameFields[] = {{"name_index", 0}, {"name", 29}};

constexpr bool fit_a_dbf(std::span<const ExportField> fields) {
  for (const ExportField& f : fields) {
    if (std::char_traits<char>::length(f.name) > 10) {
      return false;
    }
  }
  return true;
}
static_assert(fit_a_dbf(kSegmentFields) && fit_a_dbf(kOldAddressFields) &&
              fit_a_dbf(kSetAddressFields) && fit_a_dbf(kNameFields));

// The schema in one line, for --help.
inline std::string export_fields_text() {
  const auto names = [](std::span<const ExportField> fields) {
    std::string text;
    for (const ExportField& f : fields) {
      text += (text.empty() ? "" : ", ") + std::string(f.name);
    }
    return text;
  };
  return "layer segments: " + names(kSegmentFields) + ", then " + names(kOldAddressFields) +
         " (old file) or " + names(kSetAddressFields) +
         " (set); layer street_names: " + names(kNameFields);
}

// What --help adds to --export when no export can run here: empty in a
// build with GDAL whose export module is installed.
std::string export_help_note();

// False, after a message "stinfo: OUT: ..." on err, when the export failed;
// nothing of a failed export is left behind. files are the input's open
// files, the content's source, which the export reads again itself.
bool export_streets(const common::StreetContent& content,
                    const std::array<load::OpenedFile, 3>& files, const ExportRequest& request,
                    std::ostream& err);

}  // namespace stinfo::exports
