#pragma once

// An opened street file as a GDAL dataset: its two layers and the
// metadata items TITLE (UTF-8), P1 (the shortest decimal that reads back
// as the same double) and P1_BITS (its 8 bytes as 16 hexadecimal digits,
// in file order, since a decimal cannot carry every NaN).
//
// The content is loaded through the inspector's loaders, so the driver
// judges a file in stinfo's words: an old file stinfo refuses, or a set
// whose segment file cannot be read, is not opened and each problem is a
// GDAL error; a file that opens has each of its problems and notes as a
// GDAL warning.

#include "inspector/driver/ogr_streetfile_compat.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "inspector/driver/street_read_layer.h"
#include "inspector/load/street_input.h"

class StreetReadDataset final : public GDALDataset {
 public:
  // input owns the descriptors content was read through, or is null when
  // the caller owns them.
  StreetReadDataset(StreetContent content, std::unique_ptr<OpenedInput> input, bool carried_names);
  int GetLayerCount() STREET_GDAL_CONST override { return 2; }
  OGRLayer* GetLayer(int index) STREET_GDAL_CONST override;
  int TestCapability(const char* capability) STREET_GDAL_CONST override;
  char** GetFileList() override;

 private:
  std::shared_ptr<const StreetContent> content_;
  std::unique_ptr<OpenedInput> input_;
  std::array<std::unique_ptr<StreetReadLayer>, 2> layers_;
};

// The dataset of a loaded input, or null after a GDAL error for each of
// its problems; input as above.
GDALDataset* street_dataset_from(LoadedInput loaded, std::unique_ptr<OpenedInput> input,
                                 bool carried_names);

// P1 as the metadata give it.
std::string p1_decimal(double p1);
std::string p1_bits_text(double p1);
// The double of 16 hexadecimal digits in file order; none when the text
// is not that.
std::optional<double> p1_from_bits_text(const std::string& text);
