#include "inspector/driver/street_file_driver.h"

#include <cpl_error.h>
#include <cpl_string.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "format/street_file_v2.h"
#include "format/street_file_v2_checks.h"
#include "format/street_set_v3.h"
#include "format/text_field.h"
#include "inspector/driver/ogr_streetfile.h"
#include "inspector/publish/reader_recovery.h"

namespace stinfo::driver {

namespace {

// Whether the first bytes of a file are those of a street file, of either
// version. GDAL asks this of every file any of its programs opens, so it
// looks at the bytes GDAL has already read and at nothing else, and it
// claims a file by its contents alone, never by its name.
//
// An old file is known by its 100-byte header block, which the file fills
// and whose text ends with a zero inside it: printable words, the first
// "Street", the fourth a version such as "2.0" (a digit, a point, a
// digit; which version is the loader's to judge, so that a file of
// another version is refused in the inspector's words). A file of a set
// by its 300-byte header: the identity (a printable text, "STREET FILE1"
// to "STREET FILE3" when whole) and a version text such as "V3.0", each
// ending inside its field. Each member of a set is claimed alike,
// whatever its version or its identity says: the set is then opened, and
// its version and identities judged by the loader.
enum class StreetFileKind { kNone, kOldFile, kSetMember };

// The text of a field at offset, when its terminator lies inside it.
std::optional<std::string> terminated_text(std::span<const unsigned char> bytes, std::size_t offset,
                                           std::size_t width) {
  if (bytes.size() < offset + width) {
    return std::nullopt;
  }
  const auto field = bytes.subspan(offset, width);
  const auto end = std::find(field.begin(), field.end(), 0);
  if (end == field.end()) {
    return std::nullopt;
  }
  return std::string(field.begin(), end);
}

bool digit(char c) {
  return c >= '0' && c <= '9';
}

// "1.0", "2.0", "3.5": a digit, a point, a digit, after prefix.
bool looks_like_version(std::string_view word, const char* prefix) {
  const std::size_t at = std::strlen(prefix);
  return word.size() == at + 3 && word.compare(0, at, prefix) == 0 && digit(word[at]) &&
         word[at + 1] == '.' && digit(word[at + 2]);
}

// The header text is printable: words apart by blanks, a line end at most.
bool printable(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 ? byte != 0x7F : c == ' ' || c == '\r' || c == '\n';
  });
}

// The header's words are judged by the checks the loader and the
// translator refuse a file by; a version word of another version that
// looks like one still claims the file, for the loader to refuse.
bool is_old_header(std::span<const unsigned char> bytes) {
  if (bytes.size() < v2to3::format::kTextBlockSize) {
    return false;
  }
  const v2to3::format::TextBlockBytes block = bytes.first<v2to3::format::kTextBlockSize>();
  char text[v2to3::format::kTextBlockSize];
  v2to3::format::decode_text_block(block, text);
  if (!v2to3::format::has_terminator(block) || !printable(text)) {
    return false;
  }
  using v2to3::format::V2HeaderVerdict;
  const v2to3::format::V2HeaderCheck check = v2to3::format::check_v2_header(text);
  return check.verdict == V2HeaderVerdict::kAccepted ||
         (check.verdict == V2HeaderVerdict::kOtherVersion &&
          looks_like_version(check.version_word, ""));
}

// A member of a set of any version "Vd.d", whatever its identity says
// (when it is a printable text): the loader says which it is not, and
// names a damaged identity as it does when another member names the set.
bool is_set_member(std::span<const unsigned char> bytes) {
  if (bytes.size() < v2to3::format::kV3HeaderSize) {
    return false;
  }
  for (const std::size_t width :
       {v2to3::format::kSt1IdentitySize, v2to3::format::kSt23IdentitySize}) {
    const auto identity = terminated_text(bytes, 0, width);
    const auto version = terminated_text(bytes, width, v2to3::format::kVersionFieldSize);
    if (identity && printable(*identity) && version && looks_like_version(*version, "V")) {
      return true;
    }
  }
  return false;
}

StreetFileKind identify_street_bytes(std::span<const unsigned char> first_bytes) {
  if (is_set_member(first_bytes)) {
    return StreetFileKind::kSetMember;
  }
  return is_old_header(first_bytes) ? StreetFileKind::kOldFile : StreetFileKind::kNone;
}

constexpr const char* kOpenOptions =
    "<OpenOptionList>"
    "  <Option name='NAMES_FROM_CARRIED_WORD' type='boolean' default='NO' description="
    "'The segments layer gains the field name: the street name its carried word indexes, "
    "null outside the names table (nothing in a file says that it uses the word so)'/>"
    "</OpenOptionList>";

constexpr const char* kCreationOptions =
    "<CreationOptionList>"
    "  <Option name='TITLE' type='string' description="
    "'The map title, at most 84 Latin-1 characters; wins over the source metadata TITLE'/>"
    "  <Option name='P1_BITS' type='string' description="
    "'The scale value as its 8 bytes in file order, 16 hexadecimal digits; wins over P1 and "
    "over the source metadata'/>"
    "  <Option name='P1' type='string' description="
    "'The scale value as a decimal number; wins over the source metadata'/>"
    "  <Option name='OVERWRITE' type='boolean' default='NO' description="
    "'Replace an existing set of this name, whole, through one commit (ogr2ogr -overwrite "
    "does not apply: the driver never deletes a set)'/>"
    "  <Option name='APPEND_SUBDATASET' type='boolean' default='NO' description="
    "'An option of GDAL itself: YES keeps GDAL from deleting a file of another format at the name "
    "given before the driver runs, so that the driver refuses it as an existing file "
    "(nothing is appended)'/>"
    "</CreationOptionList>";

// Offered so that ogr2ogr passes each source feature's FID on, and a
// refusal names the feature as ogr2ogr does; the set keeps no FID of its
// own (a record's place is its segment or name_index field).
constexpr const char* kLayerCreationOptions =
    "<LayerCreationOptionList>"
    "  <Option name='FID' type='string' description="
    "'The source FID column, named only so that refusals give the source FID; not written'/>"
    "</LayerCreationOptionList>";

// What GDAL programs show of the driver: its long name, extensions, help
// topic, and its open and creation options (ogrinfo --format StreetFile).
void describe_street_driver(GDALDriver& driver) {
  driver.SetMetadataItem(GDAL_DCAP_VECTOR, "YES");
  driver.SetMetadataItem(GDAL_DCAP_CREATE, "YES");
  // What a set being written answers: its dataset ODsCCreateLayer, its
  // layers OLCCreateField, for the field types below.
  driver.SetMetadataItem(GDAL_DCAP_CREATE_LAYER, "YES");
  driver.SetMetadataItem(GDAL_DCAP_CREATE_FIELD, "YES");
  driver.SetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS, "YES");
  driver.SetMetadataItem(GDAL_DMD_LONGNAME,
                         "Street files (old single file 1.0/2.0 read; version 3.0 set read, "
                         "edited and written)");
  // A set is named by its .st1, so that QGIS's browser shows a set once
  // (it lists each file whose extension a driver names); .st2 and .st3
  // open all the same, by their bytes.
  driver.SetMetadataItem(GDAL_DMD_EXTENSIONS, "st st1");
  driver.SetMetadataItem(GDAL_DMD_HELPTOPIC, "man 7 v2to3-gdal");
  driver.SetMetadataItem(GDAL_DMD_OPENOPTIONLIST, kOpenOptions);
  driver.SetMetadataItem(GDAL_DMD_CREATIONOPTIONLIST, kCreationOptions);
  driver.SetMetadataItem(GDAL_DS_LAYER_CREATIONOPTIONLIST, kLayerCreationOptions);
  driver.SetMetadataItem(GDAL_DMD_CREATIONFIELDDATATYPES, "Integer Integer64 Real String");
}

StreetFileKind kind_of(GDALOpenInfo* info) {
  if (info->fpL == nullptr || info->nHeaderBytes <= 0 || info->pabyHeader == nullptr) {
    return StreetFileKind::kNone;
  }
  // The loaders read files on disk only: a street file inside GDAL's own
  // file systems (/vsizip/, /vsimem/, ...) is left to no driver rather
  // than claimed and then not found.
  if (std::string_view(info->pszFilename).starts_with("/vsi")) {
    return StreetFileKind::kNone;
  }
  return identify_street_bytes(std::span<const unsigned char>(
      info->pabyHeader, static_cast<std::size_t>(info->nHeaderBytes)));
}

int identify(GDALOpenInfo* info) {
  return kind_of(info) == StreetFileKind::kNone ? FALSE : TRUE;
}

GDALDataset* open(GDALOpenInfo* info) {
  const StreetFileKind kind = kind_of(info);
  if (kind == StreetFileKind::kNone) {
    return nullptr;
  }
  const bool update = info->eAccess == GA_Update;
  // An old file is never edited: its update open fails without a word,
  // and GDAL programs (QGIS, ogrinfo) then open it read only.
  if (update && kind == StreetFileKind::kOldFile) {
    CPLDebug(kStreetDriverName, "%s: an old street file is not opened for update",
             info->pszFilename);
    return nullptr;
  }
  const bool carried =
      CPLTestBool(CSLFetchNameValueDef(info->papszOpenOptions, kCarriedNamesOption, "NO"));
  // An update open finishes or undoes a commit that a killed run left on
  // the set before it reads it, so that what is edited is whole, and says
  // so; a read-only open recovers nothing: such a set is possibly mixed, a
  // problem in each layer's DESCRIPTION.
  std::ostringstream recovered;
  const publish::ReaderRecovery commits(update, recovered);
  auto input = std::make_unique<load::OpenedInput>(
      info->pszFilename,
      kind == StreetFileKind::kOldFile ? load::InputKind::kOldFile : load::InputKind::kNewSet,
      &commits);
  std::string said;
  for (std::istringstream lines(recovered.str()); std::getline(lines, said);) {
    CPLError(CE_Warning, CPLE_AppDefined, "%s",
             said.substr(said.rfind("stinfo: ", 0) == 0 ? 8 : 0).c_str());
  }
  load::LoadedInput loaded = input->load();
  GDALDataset* dataset =
      street_dataset_from(std::move(loaded), std::move(input), carried, update, true);
  if (dataset != nullptr) {
    dataset->SetDescription(info->pszFilename);
  }
  return dataset;
}

GDALDataset* create(const char* name, int /*x*/, int /*y*/, int /*bands*/, GDALDataType /*type*/,
                    StreetCreateOptions options) {
  return create_street_set(name, options);
}

// GDAL deletes an output before creating it anew (and so does a user's
// gdalmanage delete); a set is never removed that way. Create replaces
// one only when told to (OVERWRITE=YES), through its commit.
CPLErr delete_nothing(const char* name) {
  CPLDebug(kStreetDriverName, "%s: a street set is never deleted through GDAL", name);
  return CE_None;
}

}  // namespace

GDALDataset* open_street_descriptors(common::StreetFormat format, const std::string& name,
                                     const std::array<load::OpenedFile, 3>& files,
                                     bool carried_names) {
  load::LoadedInput loaded = format == common::StreetFormat::kOldFile ? load_old_file_from(files[0])
                                                                      : load_set_from(name, files);
  return street_dataset_from(std::move(loaded), nullptr, carried_names);
}

}  // namespace stinfo::driver

extern "C" void RegisterOGRStreetFile() {  // NOLINT(readability-identifier-naming)
  if (!GDAL_CHECK_VERSION(stinfo::driver::kStreetDriverName)) {
    return;
  }
  if (GDALGetDriverByName(stinfo::driver::kStreetDriverName) != nullptr) {
    return;
  }
  auto* driver = new GDALDriver();
  driver->SetDescription(stinfo::driver::kStreetDriverName);
  stinfo::driver::describe_street_driver(*driver);
  driver->pfnIdentify = stinfo::driver::identify;
  driver->pfnOpen = stinfo::driver::open;
  driver->pfnCreate = stinfo::driver::create;
  driver->pfnDelete = stinfo::driver::delete_nothing;
  GetGDALDriverManager()->RegisterDriver(driver);
}

// The entry point GDAL's plugin loader looks for in ogr_StreetFile.so
// besides RegisterOGRStreetFile.
extern "C" void GDALRegisterMe() {  // NOLINT(readability-identifier-naming)
  RegisterOGRStreetFile();
}
