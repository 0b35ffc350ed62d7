#pragma once

// The StreetFile driver's own classes, shared by its sources:
//   street_file_driver.cpp     which files are street files; open, create, register
//   street_read_dataset.cpp    an opened file: its layers and metadata
//   street_read_layer.cpp      the segments and street_names layers of an opened file
//   street_write_dataset.cpp   a set being written: its options, layers and commit
//   street_write_layer.cpp     a layer being written, feature by feature
//   street_feature_records.cpp a GIS feature as a record of a set
// and, without GDAL, set_draft.h (the set's records and files) and
// set_commit.h (publishing the three files as one). Every override is
// declared in the form of the GDAL compiled against, through
// ogr_streetfile_compat.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "inspector/common/street_content.h"
#include "inspector/driver/ogr_streetfile_compat.h"
#include "inspector/driver/set_draft.h"
#include "inspector/driver/set_edit_session.h"
#include "inspector/load/street_input.h"

namespace stinfo::driver {

// The two layers a street file shows in every GIS program, defined from
// the export's field table (inspector/export/street_export.h), which the
// export writes the same: "segments", a line string per segment whose FID
// is the segment index, and "street_names", without geometry, whose FID
// is the name index.
inline constexpr const char* kSegmentsLayer = "segments";
inline constexpr const char* kNamesLayer = "street_names";
// On the user's word that carried words index the names table: the name a
// segment's carried word indexes, null outside the table.
inline constexpr const char* kCarriedNameField = "name";

// The creation options of a set.
inline constexpr const char* kTitleOption = "TITLE";
inline constexpr const char* kP1Option = "P1";
inline constexpr const char* kP1BitsOption = "P1_BITS";
inline constexpr const char* kOverwriteOption = "OVERWRITE";

// The two tables of a set (set_edits.h), one layer each.
using StreetTable = SetTable;

// A layer of an opened street file, over the content the dataset loaded.
// The loaders read no further than the header's counts, at most 4001
// segments and 1501 names, so a feature is made from the decoded record
// when it is asked for: the count, a feature by its FID and the extent
// answer at once, and GDAL's attribute and spatial filters apply to the
// features as they are read.
//
// Of a set open for update (street_edit_layer.cpp) the layer shows the
// edited tables of its session and takes SetFeature, CreateFeature and
// DeleteFeature, each checked at once by the rules of the ogr2ogr path;
// its FIDs stay until the layer is saved, which makes each its record's
// place again, as every other open shows it. StartTransaction opens a
// batch, CommitTransaction saves it (publishing the set's three files as
// one) and RollbackTransaction drops it (failing, without one); outside a
// batch a change waits for SyncToDisk or the dataset's close. Opened read
// only, or asked to upsert, the layer refuses every change in the
// driver's words.
class StreetReadLayer final : public OGRLayer {
 public:
  // session: the edits of a set open for update (the dataset owns it),
  // or null. srs: the layer's coordinate system, or null.
  StreetReadLayer(std::shared_ptr<const common::StreetContent> content, StreetTable table,
                  bool carried_names, SetEditSession* session, OGRSpatialReference* srs);
  ~StreetReadLayer() override;
  StreetReadLayer(const StreetReadLayer&) = delete;
  StreetReadLayer& operator=(const StreetReadLayer&) = delete;

  void ResetReading() override { next_ = 0; }
  OGRFeature* GetNextFeature() override;
  OGRFeature* GetFeature(GIntBig fid) override;
  GIntBig GetFeatureCount(int force) override;
  STREET_GDAL_EXTENT_OVERRIDES
  OGRFeatureDefn* GetLayerDefn() STREET_GDAL_CONST override { return definition_; }
  int TestCapability(const char* capability) STREET_GDAL_CONST override;
  OGRErr DeleteFeature(GIntBig fid) override;
  OGRErr StartTransaction() override;
  OGRErr CommitTransaction() override;
  OGRErr RollbackTransaction() override;
  OGRErr SyncToDisk() override;

 protected:
  OGRErr ISetFeature(OGRFeature* feature) override;
  OGRErr ICreateFeature(OGRFeature* feature) override;
  OGRErr IUpsertFeature(OGRFeature* /*feature*/) override { return refuse_change(); }

 private:
  OGRErr extent_of(int geometry_field, OGREnvelope* extent) const;
  OGRErr refuse_change() const;
  OGRFeature* make_feature(std::size_t place) const;
  const common::StreetContent& content() const;
  std::size_t count() const;
  // A change of the session, its refusal reported as a GDAL error.
  OGRErr edit(OGRFeature* feature, bool adding);
  OGRErr answer(const std::optional<std::string>& refusal, OGRErr failure) const;

  std::shared_ptr<const common::StreetContent> content_;
  StreetTable table_;
  bool carried_names_;
  SetEditSession* session_;
  OGRFeatureDefn* definition_;
  std::size_t next_ = 0;
};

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
//
// A set opened for update (GDAL_OF_UPDATE) has an edit session over the
// files' bytes as loaded; its close saves what no batch holds, and
// reports a failure as a GDAL error (and in Close's result, from GDAL 3.7).
// Each layer's metadata DESCRIPTION lists the notes and problems in
// stinfo's words, one a line ("problem: FILE: text"), and says why a file
// is read only; the domain FINDINGS has them as NOTE_n and PROBLEM_n.
class StreetReadDataset final : public GDALDataset {
 public:
  // input owns the descriptors content was read through, or is null when
  // the caller owns them; session: the edits of a set open for update,
  // or null; local_cs: the layers declare the map units' local system.
  StreetReadDataset(common::StreetContent content, std::unique_ptr<load::OpenedInput> input,
                    bool carried_names, std::unique_ptr<SetEditSession> session, bool local_cs);
  ~StreetReadDataset() override;
  StreetReadDataset(const StreetReadDataset&) = delete;
  StreetReadDataset& operator=(const StreetReadDataset&) = delete;

  int GetLayerCount() STREET_GDAL_CONST override { return 2; }
  OGRLayer* GetLayer(int index) STREET_GDAL_CONST override;
  int TestCapability(const char* capability) STREET_GDAL_CONST override;
  char** GetFileList() override;
  STREET_GDAL_CLOSE_DECLARATION;

 private:
  std::shared_ptr<const common::StreetContent> content_;
  std::unique_ptr<load::OpenedInput> input_;
  std::unique_ptr<SetEditSession> session_;
  OGRSpatialReference* srs_ = nullptr;
  std::array<std::unique_ptr<StreetReadLayer>, 2> layers_;
};

// The dataset of a loaded input, or null after a GDAL error for each of
// its problems; input as above. For update, a set that opens without a
// problem, with all three files read whole; else null without a GDAL
// error (GDAL programs then open the file read only, which says why).
GDALDataset* street_dataset_from(load::LoadedInput loaded, std::unique_ptr<load::OpenedInput> input,
                                 bool carried_names, bool update = false, bool local_cs = false);

// The engineering system of the map units that the layers of an opened
// file declare (GDAL's LOCAL_CS), so that a GIS program takes them for
// neither degrees nor metres; referenced once for the caller.
OGRSpatialReference* new_map_units_srs();
bool is_map_units_srs(const OGRSpatialReference& srs);

// P1 as the metadata give it, and back from P1_BITS: none when the text
// is not 16 hexadecimal digits.
std::string p1_decimal(double p1);
std::string p1_bits_text(double p1);
std::optional<double> p1_from_bits_text(const std::string& text);

// What the layers of a set being written share with their dataset.
struct SetWriting {
  std::string name;  // the set's .st1, for messages
  SetDraft draft;
  std::vector<std::string> unknown_fields;  // "layer.field"
  bool refused = false;                     // something was refused: nothing is written
  bool system_said = false;                 // the source's coordinate system was warned of

  // Reports a refusal as a GDAL error and marks the set refused.
  void refuse(const std::string& text);
};

// A layer of a set being written. It takes the fields a GIS program
// creates (an old file's address fields are refused, naming v2to3; others
// it does not know are noted for one warning) and decodes each feature at
// once into the draft, so a refusal stops the copy at the feature it
// names.
class StreetWriteLayer final : public OGRLayer {
 public:
  StreetWriteLayer(SetWriting& writing, StreetTable table);
  ~StreetWriteLayer() override;
  StreetWriteLayer(const StreetWriteLayer&) = delete;
  StreetWriteLayer& operator=(const StreetWriteLayer&) = delete;

  void ResetReading() override {}
  OGRFeature* GetNextFeature() override { return nullptr; }
  OGRFeatureDefn* GetLayerDefn() STREET_GDAL_CONST override { return definition_; }
  int TestCapability(const char* capability) STREET_GDAL_CONST override;
  OGRErr CreateField(StreetFieldDefnArg field, int approx_ok) override;

 protected:
  OGRErr ICreateFeature(OGRFeature* feature) override;

 private:
  SetWriting& writing_;
  StreetTable table_;
  OGRFeatureDefn* definition_;
};

// A version 3.0 set being written by a GIS program: GDAL's Create gives
// this dataset, the program makes the layers "segments" and
// "street_names" and their features, and closing it writes the three
// files, whole or not at all (set_commit.h).
//
// The title and P1 come from the creation options TITLE, P1_BITS and P1,
// or else from the dataset metadata of the same names (which ogr2ogr
// copies from its source), P1_BITS before P1. An existing file of the set
// is replaced only with OVERWRITE=YES.
class StreetWriteDataset final : public GDALDataset {
 public:
  StreetWriteDataset(std::array<std::string, 3> files, CPLStringList options);
  ~StreetWriteDataset() override;
  StreetWriteDataset(const StreetWriteDataset&) = delete;
  StreetWriteDataset& operator=(const StreetWriteDataset&) = delete;

  int GetLayerCount() STREET_GDAL_CONST override;
  OGRLayer* GetLayer(int index) STREET_GDAL_CONST override;
  int TestCapability(const char* capability) STREET_GDAL_CONST override;

 protected:
  OGRLayer* ICreateLayer(const char* name, STREET_GDAL_CREATE_LAYER_REST) override;

 private:
  void finish();
  bool take_texts();
  // One warning when a layer comes in a coordinate system other than the
  // map units' own.
  void warn_of_system(const OGRSpatialReference* srs);

  std::array<std::string, 3> files_;
  CPLStringList options_;
  SetWriting writing_;
  std::array<std::unique_ptr<StreetWriteLayer>, 2> layers_;  // segments, street_names
};

// The dataset GDAL's Create answers, or null after a GDAL error: a name
// that is not a set's .st1 (.st2, .st3, any letter case), an old file's
// name, an option value that cannot be written, or an existing file of
// the set without OVERWRITE=YES.
GDALDataset* create_street_set(const char* name, CSLConstList options);

// One feature as a record of the set, its fields found by name: the
// record, or the refusal naming the field and its value; nothing is
// rounded, cut or dropped in silence.
//
// Defaults of fields the layer lacks or leaves null: subkind 0,
// carried_wd 0, a tag empty (written "."), a name empty. A segment whose
// four address numbers are all missing has no address record. segment,
// kind and name_index have no default, nor has one address number while
// another is given.
struct RecordOrRefusal {
  std::int64_t index = -1;  // the segment or name_index field, -1 until it is read
  std::optional<std::string> refusal;
};
RecordOrRefusal segment_from_feature(OGRFeature& feature, DraftSegment& segment);
RecordOrRefusal name_from_feature(OGRFeature& feature, DraftName& name);

// GDAL hands texts in UTF-8; the street files hold Latin-1 bytes. Each
// character U+0000 to U+00FF becomes its byte; any other character, or
// bytes that are not UTF-8, is refused rather than replaced: none, with
// why set.
std::optional<std::string> utf8_to_latin1(const std::string& utf8, std::string& why);

}  // namespace stinfo::driver
