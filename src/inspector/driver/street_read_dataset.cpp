#include <cpl_error.h>

#include <charconv>
#include <utility>

#include "format/little_endian.h"
#include "inspector/common/display_text.h"
#include "inspector/driver/ogr_streetfile.h"

namespace {

void report_findings(const std::vector<Finding>& findings, CPLErr level) {
  for (const Finding& f : findings) {
    CPLError(level, CPLE_AppDefined, "%s: %s", display_name(f.file).c_str(), f.text.c_str());
  }
}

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
  const auto end = std::to_chars(text, text + sizeof text, p1).ptr;
  return std::string(text, end);
}

std::string p1_bits_text(double p1) {
  unsigned char bytes[8];
  write_le_double(bytes, p1);
  constexpr const char* kDigits = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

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
  return read_le_double(bytes);
}

StreetReadDataset::StreetReadDataset(StreetContent content, std::unique_ptr<OpenedInput> input,
                                     bool carried_names)
    : content_(std::make_shared<const StreetContent>(std::move(content))),
      input_(std::move(input)) {
  layers_[0] = std::make_unique<StreetReadLayer>(content_, StreetTable::kSegments, carried_names);
  layers_[1] = std::make_unique<StreetReadLayer>(content_, StreetTable::kNames, false);
  SetDescription(content_->name.c_str());
  SetMetadataItem("TITLE", latin1_to_utf8(content_->title).c_str());
  if (content_->P1) {
    SetMetadataItem("P1", p1_decimal(*content_->P1).c_str());
    SetMetadataItem("P1_BITS", p1_bits_text(*content_->P1).c_str());
  }
}

OGRLayer* StreetReadDataset::GetLayer(int index) STREET_GDAL_CONST {
  return index == 0 || index == 1 ? layers_[static_cast<std::size_t>(index)].get() : nullptr;
}

int StreetReadDataset::TestCapability(const char* /*capability*/) STREET_GDAL_CONST {
  return FALSE;
}

char** StreetReadDataset::GetFileList() {
  CPLStringList files;
  if (content_->format == StreetFormat::kOldFile) {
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

GDALDataset* street_dataset_from(LoadedInput loaded, std::unique_ptr<OpenedInput> input,
                                 bool carried_names) {
  if (!loaded.content) {
    CPLError(CE_Failure, CPLE_OpenFailed, "%s", loaded.error.c_str());
    return nullptr;
  }
  StreetContent& content = *loaded.content;
  if (!is_street_content(content)) {
    report_findings(content.problems, CE_Failure);
    CPLError(CE_Failure, CPLE_OpenFailed, "%s: not read as a street file",
             display_name(content.name).c_str());
    return nullptr;
  }
  report_findings(content.notes, CE_Warning);
  report_findings(content.problems, CE_Warning);
  return new StreetReadDataset(std::move(content), std::move(input), carried_names);
}
