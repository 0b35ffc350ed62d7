#include <cpl_error.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "inspector/driver/ogr_streetfile.h"
#include "inspector/driver/set_commit.h"
#include "inspector/driver/street_file_driver.h"
#include "platform/common/ascii_case.h"
#include "platform/common/output_files.h"

namespace stinfo::driver {

namespace {

// Counted in Latin-1 bytes: 84 letters é fit, though they are 168 bytes in UTF-8. The refusal in
// title_of spells out the same number and has to change with it.
constexpr std::size_t kTitleWidth = 84;

// The title in Latin-1, or none after why.
std::optional<std::string> title_of(const char* utf8, std::string& why) {
  std::optional<std::string> latin1 = utf8_to_latin1(utf8, why);
  if (latin1 && latin1->size() > kTitleWidth) {
    why = "has " + std::to_string(latin1->size()) + " bytes, more than the 84 of a set's title";
    return std::nullopt;
  }
  if (!latin1) {
    // The caller puts the quoted title before this text, so why must read on as the rest of a
    // sentence.
    why = "holds " + why;
  }
  return latin1;
}

// The decimal's value, or none after why: not a number, or one a double
// cannot hold (it would become an infinity or lose all its digits to 0).
std::optional<double> p1_of_decimal(const char* text, std::string& why) {
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would otherwise be
  // taken for this number's.
  errno = 0;
  const double value = std::strtod(text, &end);
  // Refuses an empty text and anything left after the number, such as "1.5x" or a trailing blank.
  if (end == text || *end != '\0') {
    why = "is not a number";
    return std::nullopt;
  }
  // A subnormal result keeps its value as near as a double can.
  if (errno == ERANGE && (std::isinf(value) || value == 0)) {
    // "1e400" becomes infinity and "1e-400" becomes 0, and both are refused. "1e-310" may raise
    // ERANGE too, but is not 0 and is kept.
    why = std::isinf(value) ? "is too large for a double (it would be written as infinity)"
                            : "is too small for a double (it would be written as 0)";
    return std::nullopt;
  }
  return value;
}

// The extension of a set's file, .st1 to .st3 in any case, or -1.
int set_extension(const std::string& name) {
  if (name.size() < 4) {
    return -1;
  }
  const std::string ext = v2to3::platform::ascii_lower(name.substr(name.size() - 4));
  return ext == ".st1" ? 0 : ext == ".st2" ? 1 : ext == ".st3" ? 2 : -1;
}

}  // namespace

StreetWriteDataset::StreetWriteDataset(std::array<std::string, 3> files, CPLStringList options)
    : files_(std::move(files)), options_(std::move(options)) {
  // Taken from files_, since the parameter was moved from in the initializer list.
  writing_.name = files_[0];
  SetDescription(files_[0].c_str());
}

// The one place that writes the set. It runs while the layers, the options and the metadata still
// exist, and has no result to return, so finish reports through CPLError.
StreetWriteDataset::~StreetWriteDataset() {
  finish();
}

int StreetWriteDataset::GetLayerCount() STREET_GDAL_CONST {
  return (layers_[0] ? 1 : 0) + (layers_[1] ? 1 : 0);
}

OGRLayer* StreetWriteDataset::GetLayer(int index) STREET_GDAL_CONST {
  // The layers made so far, in their order.
  const bool first = layers_[0] != nullptr;
  if (index == 0) {
    return first ? layers_[0].get() : layers_[1].get();
  }
  return index == 1 && first ? layers_[1].get() : nullptr;
}

int StreetWriteDataset::TestCapability(const char* capability) STREET_GDAL_CONST {
  return EQUAL(capability, ODsCCreateLayer) ? TRUE : FALSE;
}

OGRLayer* StreetWriteDataset::ICreateLayer(const char* name, STREET_GDAL_CREATE_LAYER_REST) {
  const int table = EQUAL(name, kSegmentsLayer) ? 0 : EQUAL(name, kNamesLayer) ? 1 : -1;
  if (table < 0) {
    writing_.refuse(std::string("a set is written from the layers segments and street_names; ") +
                    name + " is neither (ogr2ogr -nln names a layer)");
    return nullptr;
  }
  auto& layer = layers_[static_cast<std::size_t>(table)];
  if (layer) {
    writing_.refuse(std::string("the layer ") + name + " twice");
    return nullptr;
  }
  // The title and P1 are taken at the first layer, so that a set without
  // them fails where every program sees it (QGIS's writer reports a
  // failed CreateLayer, but no error at close).
  if (!layers_[0] && !layers_[1] && !take_texts()) {
    return nullptr;
  }
  warn_of_system(STREET_GDAL_CREATE_LAYER_SRS);
  layer = std::make_unique<StreetWriteLayer>(
      writing_, table == 0 ? StreetTable::kSegments : StreetTable::kNames);
  return layer.get();
}

void StreetWriteDataset::warn_of_system(const OGRSpatialReference* srs) {
  if (writing_.system_said || srs == nullptr || is_map_units_srs(*srs)) {
    return;
  }
  // Said once, as stinfo --export says of GeoJSON: the coordinates are
  // written as they come, and the system they were in is lost.
  writing_.system_said = true;
  const char* name = srs->GetName();
  CPLError(CE_Warning, CPLE_AppDefined,
           "%s: the source's coordinate system (%s) is not kept: a set holds map units with no "
           "coordinate system",
           files_[0].c_str(), name != nullptr ? name : "unnamed");
}

// Fills the title and P1 of the draft, or returns false after a refusal. It runs at close, so
// metadata set at any time before then still count.
bool StreetWriteDataset::take_texts() {
  const char* title = options_.FetchNameValue(kTitleOption);
  // One key names both the option and the metadata item, so a title copied from another dataset is
  // found without an option.
  title = title != nullptr ? title : GetMetadataItem(kTitleOption);
  if (title == nullptr) {
    writing_.refuse("no title: give -dsco TITLE=..., or write from a format with metadata");
    return false;
  }
  std::string why;
  const std::optional<std::string> latin1 = title_of(title, why);
  if (!latin1) {
    writing_.refuse(std::string("the title \"") + title + "\" " + why);
    return false;
  }
  writing_.draft.title = *latin1;
  // Options win over the metadata, and in each P1_BITS over P1.
  for (const bool from_options : {true, false}) {
    const char* bits =
        from_options ? options_.FetchNameValue(kP1BitsOption) : GetMetadataItem(kP1BitsOption);
    const char* decimal =
        from_options ? options_.FetchNameValue(kP1Option) : GetMetadataItem(kP1Option);
    // The first source that gives either item decides. An option P1=2.5 wins over a P1_BITS in the
    // metadata, and a malformed value is refused, not passed over for the next source.
    const char* given = bits != nullptr ? bits : decimal;
    if (given == nullptr) {
      continue;
    }
    // The reason for bad P1_BITS, set beforehand because p1_from_bits_text gives none.
    // p1_of_decimal overwrites it with its own.
    std::string wrong = "is not 16 hexadecimal digits";
    const std::optional<double> p1 =
        bits != nullptr ? p1_from_bits_text(bits) : p1_of_decimal(decimal, wrong);
    if (!p1) {
      writing_.refuse(std::string(bits != nullptr ? "P1_BITS \"" : "P1 \"") + given + "\" " +
                      wrong);
      return false;
    }
    writing_.draft.P1 = *p1;
    return true;
  }
  writing_.refuse(
      "no P1: give -dsco P1_BITS=... (or P1=...), or write from a format with "
      "metadata");
  return false;
}

void StreetWriteDataset::finish() {
  if (writing_.refused) {
    // Said again at close: a program that goes on after a refused feature
    // (ogr2ogr -skipfailures) must not end as if the set were written.
    CPLError(CE_Failure, CPLE_AppDefined, "%s: not written, since a feature was refused",
             files_[0].c_str());
    return;
  }
  if (!writing_.unknown_fields.empty()) {
    std::string names;
    for (const std::string& field : writing_.unknown_fields) {
      names += (names.empty() ? "" : ", ") + field;
    }
    CPLError(CE_Warning, CPLE_AppDefined, "%s: fields a set does not hold, ignored: %s",
             files_[0].c_str(), names.c_str());
  }
  if (!layers_[0] && !layers_[1]) {
    writing_.refuse("no layer segments or street_names");
    return;
  }
  // One layer alone (QGIS's writer and fiona write one at a time) is a
  // set whose other table is empty; said only to GDAL's debug output,
  // since fiona takes any warning at the close for a failure.
  for (std::size_t t = 0; t < 2; ++t) {
    if (!layers_[t]) {
      CPLDebug(kStreetDriverName, "%s: no layer %s: the set is written with no %s",
               files_[0].c_str(), t == 0 ? kSegmentsLayer : kNamesLayer,
               t == 0 ? "segments" : "street names");
    }
  }
  SetBytes bytes;
  if (const std::optional<std::string> refusal = assemble_set(writing_.draft, bytes)) {
    writing_.refuse(*refusal);
    return;
  }
  const bool overwrite = CPLTestBool(options_.FetchNameValueDef(kOverwriteOption, "NO"));
  std::string notes;
  if (const std::optional<std::string> failure = commit_set(files_, bytes, overwrite, notes)) {
    CPLError(CE_Failure, CPLE_FileIO, "%s", failure->c_str());
  } else if (!notes.empty()) {
    CPLError(CE_Warning, CPLE_AppDefined, "%s", notes.c_str());
  }
}

GDALDataset* create_street_set(const char* name, CSLConstList options) {
  const std::string path = name;
  const int member = set_extension(path);
  if (member < 0) {
    const bool old =
        path.size() >= 3 && v2to3::platform::ascii_lower(path.substr(path.size() - 3)) == ".st";
    CPLError(CE_Failure, CPLE_NotSupported, "%s: %s", name,
             old ? "the old layout is read only; the driver writes a version 3.0 set "
                   "(name its .st1), and v2to3 makes a set of an old file"
                 : "name the set by its .st1 file");
    return nullptr;
  }
  const std::string base = path.substr(0, path.size() - 4);
  const char* const extensions[] = {".st1", ".st2", ".st3"};
  const std::string extension = path.substr(path.size() - 4);
  const bool upper = extension != v2to3::platform::ascii_lower(extension);
  if (upper && extension != v2to3::platform::ascii_upper(extension)) {
    CPLError(CE_Failure, CPLE_NotSupported,
             "%s: name the set .st1 or .ST1, in one letter case: the files of a set are "
             "all .st1, .st2, .st3 or all .ST1, .ST2, .ST3, so the name typed would not be "
             "written; nothing is written",
             name);
    return nullptr;
  }
  // GDAL's own file systems (/vsimem/, /vsizip/, ...) are not folders the
  // commit can write through.
  if (path.rfind("/vsi", 0) == 0) {
    CPLError(CE_Failure, CPLE_NotSupported,
             "%s: a set is written only to a folder on disk, not to one of GDAL's virtual "
             "file systems (/vsi...); nothing is written",
             name);
    return nullptr;
  }
  std::array<std::string, 3> files;
  for (std::size_t m = 0; m < 3; ++m) {
    files[m] = base + (upper ? v2to3::platform::ascii_upper(extensions[m]) : extensions[m]);
  }
  // A commit a killed run left is finished or undone first, so that what
  // stands under the set's names is whole.
  if (const std::string recovered = recover_set_folder(files[0]); !recovered.empty()) {
    CPLError(CE_Warning, CPLE_AppDefined, "%s", recovered.c_str());
  }
  CPLStringList list(CSLDuplicate(options), TRUE);
  const bool overwrite = CPLTestBool(list.FetchNameValueDef(kOverwriteOption, "NO"));
  for (const std::string& file : files) {
    const v2to3::platform::NameState state = v2to3::platform::examine_name(file);
    if (!overwrite && (state.is_link || state.kind != v2to3::platform::FileKind::kAbsent)) {
      // GDAL's Create has already deleted a file of another format at the
      // name given, before this driver ran: this run cannot undo that.
      const bool given_gone =
          file != path &&
          v2to3::platform::examine_name(path).kind == v2to3::platform::FileKind::kAbsent &&
          !v2to3::platform::examine_name(path).is_link;
      CPLError(CE_Failure, CPLE_AppDefined,
               "%s exists; a set is replaced only with -dsco OVERWRITE=YES (ogr2ogr's "
               "-overwrite does not apply); the driver writes nothing%s",
               file.c_str(),
               given_gone ? (" (GDAL itself deletes a file of another format at " + path +
                             " before the driver runs: if one was there, it is gone)")
                                .c_str()
                          : "");
      return nullptr;
    }
  }
  return new StreetWriteDataset(std::move(files), std::move(list));
}

}  // namespace stinfo::driver
