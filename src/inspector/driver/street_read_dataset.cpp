/*
 * Turns loaded street content into a GDAL dataset, read only or editable, with its findings, title
 * and P1 as metadata. street_dataset_from decides whether and how the content opens, then moves it
 * into the dataset, whose two layers share it. An editable dataset also owns an edit session that
 * both layers point to without owning it; Close saves or drops each table through that session.
 * The P1 helpers turn the double into text and back.
 */
#include <cpl_error.h>

#include <charconv>
#include <utility>

#include "format/little_endian.h"
#include "inspector/common/display_text.h"
#include "inspector/driver/ogr_streetfile.h"
#include "inspector/driver/street_file_driver.h"

namespace stinfo::driver {

namespace {

// The caller picks the level: findings are warnings on a file that opens and failures on one that
// does not.
void report_findings(const std::vector<common::Finding>& findings, CPLErr level) {
  for (const common::Finding& f : findings) {
    CPLError(level, CPLE_AppDefined, "%s: %s", common::display_name(f.file).c_str(),
             f.text.c_str());
  }
}

// The name the layers' local system goes by.
constexpr const char* kMapUnitsSystem = "Street file map units";

// What the layers' DESCRIPTION says: each note and problem in stinfo's
// words, then why the file is read only, where it is.
std::string findings_text(const common::StreetContent& content, bool editing) {
  std::string text;
  // The line break goes before each line but the first, so the text stays empty when nothing is
  // added, which describe_findings tests for.
  const auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "\n") + line; };
  for (const common::Finding& f : content.notes) {
    add("note: " + common::display_name(f.file) + ": " + f.text);
  }
  for (const common::Finding& f : content.problems) {
    add("problem: " + common::display_name(f.file) + ": " + f.text);
  }
  if (content.format == common::StreetFormat::kOldFile) {
    add("read only: an old street file is never edited; v2to3 makes a set of it, which opens "
        "for editing");
  } else if (!editing && has_problems(content)) {
    add("read only: a set with problems is not edited; write a sound set with "
        "ogr2ogr -f StreetFile");
  }
  return text;
}

void describe_findings(OGRLayer& layer, const common::StreetContent& content, bool editing) {
  const std::string text = findings_text(content, editing);
  if (!text.empty()) {
    layer.SetMetadataItem("DESCRIPTION", text.c_str());
  }
  // Keys count from 1 within each kind: two notes and one problem give NOTE_1, NOTE_2 and
  // PROBLEM_1.
  int n = 0;
  for (const common::Finding& f : content.notes) {
    const std::string key = "NOTE_" + std::to_string(++n);
    layer.SetMetadataItem(key.c_str(), (common::display_name(f.file) + ": " + f.text).c_str(),
                          "FINDINGS");
  }
  n = 0;
  for (const common::Finding& f : content.problems) {
    const std::string key = "PROBLEM_" + std::to_string(++n);
    layer.SetMetadataItem(key.c_str(), (common::display_name(f.file) + ": " + f.text).c_str(),
                          "FINDINGS");
  }
}

// The digit's value in either letter case, or -1 for any other character; 'c' gives 99 - 97 + 10 =
// 12.
int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

}  // namespace

std::string p1_decimal(double p1) {
  char text[64];
  // to_chars writes no terminating null, so the returned end pointer must bound the string.
  const auto end = std::to_chars(text, text + sizeof text, p1).ptr;
  return std::string(text, end);
}

// The lowest byte comes first and each byte gives its high digit first: 1.0, whose bits are
// 3FF0000000000000, becomes 000000000000F03F.
std::string p1_bits_text(double p1) {
  unsigned char bytes[8];
  v2to3::format::write_le_double(bytes, p1);
  constexpr const char* kDigits = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

// Undoes p1_bits_text and also takes lower case digits. A prefix, a space or any length other than
// 16 gives none.
std::optional<double> p1_from_bits_text(const std::string& text) {
  if (text.size() != 16) {
    return std::nullopt;
  }
  unsigned char bytes[8];
  for (std::size_t i = 0; i < 8; ++i) {
    const int high = hex_value(text[2 * i]);
    const int low = hex_value(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return v2to3::format::read_le_double(bytes);
}

// Takes ownership of the content, input and session. A null session makes the dataset read only,
// and local_cs decides whether the segments get a spatial reference. The names layer has neither
// geometry nor a carried name, so it is given null and false.
StreetReadDataset::StreetReadDataset(common::StreetContent content,
                                     std::unique_ptr<load::OpenedInput> input, bool carried_names,
                                     std::unique_ptr<SetEditSession> session, bool local_cs)
    : content_(std::make_shared<const common::StreetContent>(std::move(content))),
      input_(std::move(input)),
      session_(std::move(session)),
      srs_(local_cs ? new_map_units_srs() : nullptr) {
  layers_[0] = std::make_unique<StreetReadLayer>(content_, StreetTable::kSegments, carried_names,
                                                 session_.get(), srs_);
  layers_[1] = std::make_unique<StreetReadLayer>(content_, StreetTable::kNames, false,
                                                 session_.get(), nullptr);
  for (const auto& layer : layers_) {
    describe_findings(*layer, *content_, session_ != nullptr);
  }
  SetDescription(content_->name.c_str());
  SetMetadataItem("TITLE", common::latin1_to_utf8(content_->title).c_str());
  if (content_->P1) {
    SetMetadataItem("P1", p1_decimal(*content_->P1).c_str());
    SetMetadataItem("P1_BITS", p1_bits_text(*content_->P1).c_str());
  }
}

StreetReadDataset::~StreetReadDataset() {
  StreetReadDataset::Close();
}

// A second call finds the session and the reference already null and does nothing, so the
// destructor can call this after an explicit Close.
CPLErr StreetReadDataset::Close(STREET_GDAL_CLOSE_PARAMETERS) {
  CPLErr result = CE_None;
  if (session_ != nullptr) {
    // What no batch holds is saved; an open batch was never committed.
    for (const StreetTable table : {StreetTable::kSegments, StreetTable::kNames}) {
      std::optional<std::string> failure;
      if (session_->in_batch(table)) {
        session_->drop(table);
      } else {
        failure = session_->save(table);
      }
      if (const std::string notes = session_->take_notes(); !notes.empty()) {
        CPLError(CE_Warning, CPLE_AppDefined, "%s", notes.c_str());
      }
      // A failed save of the segments does not stop the loop: the names are still saved, and the
      // result stays a failure.
      if (failure) {
        CPLError(CE_Failure, CPLE_FileIO, "%s", failure->c_str());
        result = CE_Failure;
      }
    }
    // The layers hold plain pointers to the session, so they must go before it does.
    layers_ = {};
    session_.reset();
  }
  if (srs_ != nullptr) {
    srs_->Release();
    srs_ = nullptr;
  }
  return result;
}

OGRLayer* StreetReadDataset::GetLayer(int index) STREET_GDAL_CONST {
  return index == 0 || index == 1 ? layers_[static_cast<std::size_t>(index)].get() : nullptr;
}

int StreetReadDataset::TestCapability(const char* /*capability*/) STREET_GDAL_CONST {
  return FALSE;
}

// The caller owns one reference and must release it. If the WKT is not accepted, SetLocalCS still
// sets the name that is_map_units_srs looks for.
OGRSpatialReference* new_map_units_srs() {
  auto* srs = new OGRSpatialReference();
  const std::string wkt = std::string("LOCAL_CS[\"") + kMapUnitsSystem +
                          "\",LOCAL_DATUM[\"Street file map grid\",32767],UNIT[\"map unit\",1],"
                          "AXIS[\"X\",EAST],AXIS[\"Y\",NORTH]]";
  if (srs->importFromWkt(wkt.c_str()) != OGRERR_NONE) {
    srs->SetLocalCS(kMapUnitsSystem);
  }
  return srs;
}

bool is_map_units_srs(const OGRSpatialReference& srs) {
  const char* name = srs.GetName();
  return srs.IsLocal() != 0 && name != nullptr && EQUAL(name, kMapUnitsSystem);
}

// A set lists just those of its three files that were read. StealList passes the list to the
// caller, who frees it.
char** StreetReadDataset::GetFileList() {
  CPLStringList files;
  if (content_->format == common::StreetFormat::kOldFile) {
    files.AddString(content_->name.c_str());
  } else {
    for (std::size_t m = 0; m < 3; ++m) {
      if (content_->set_files_read[m]) {
        files.AddString(content_->set_files[m].c_str());
      }
    }
  }
  return files.StealList();
}

// Returns a new dataset the caller owns, or null. An update open must pass every test below; a
// read-only open accepts problems as long as is_street_content holds.
GDALDataset* street_dataset_from(load::LoadedInput loaded, std::unique_ptr<load::OpenedInput> input,
                                 bool carried_names, bool update, bool local_cs) {
  if (update) {
    // Only a sound set, read whole, is edited; any other file is left to
    // the read-only open that GDAL programs try next, which says why.
    const common::StreetContent* c = loaded.content ? &*loaded.content : nullptr;
    const bool editable = c != nullptr && input != nullptr && is_street_content(*c) &&
                          c->format == common::StreetFormat::kNewSet && !has_problems(*c);
    SetBytes bytes;
    std::array<std::string, 3> files;
    // The bytes are read through the descriptors the content came from.
    bool whole = editable;
    // Stops at the first file without a descriptor or with a failed read, since the session needs
    // the bytes of all three.
    for (std::size_t m = 0; whole && m < 3; ++m) {
      const load::OpenedFile& file = input->files()[m];
      files[m] = file.name;
      whole = file.fd >= 0 && !read_open_file(file.fd, file.name, bytes[m]);
    }
    if (!whole) {
      // Goes to the debug output alone, so a refused update leaves no GDAL error behind.
      CPLDebug(kStreetDriverName, "%s: not opened for update: only a sound set is edited",
               c != nullptr ? c->name.c_str() : loaded.error.c_str());
      return nullptr;
    }
    report_findings(c->notes, CE_Warning);
    // The session must be built before the next statement moves the content out, because c points
    // into loaded.
    auto session = std::make_unique<SetEditSession>(*c, std::move(bytes), files);
    return new StreetReadDataset(std::move(*loaded.content), std::move(input), carried_names,
                                 std::move(session), local_cs);
  }
  if (!loaded.content) {
    CPLError(CE_Failure, CPLE_OpenFailed, "%s", loaded.error.c_str());
    return nullptr;
  }
  common::StreetContent& content = *loaded.content;
  if (!is_street_content(content)) {
    report_findings(content.problems, CE_Failure);
    // Follows the problems, so a refused open raises an error even when the problem list is empty.
    CPLError(CE_Failure, CPLE_OpenFailed, "%s: not read as a street file",
             common::display_name(content.name).c_str());
    return nullptr;
  }
  report_findings(content.notes, CE_Warning);
  report_findings(content.problems, CE_Warning);
  return new StreetReadDataset(std::move(content), std::move(input), carried_names, nullptr,
                               local_cs);
}

}  // namespace stinfo::driver
