/*
 * Describes the driver to GDAL by setting metadata items on it: capability flags, texts for
 * people, and option lists that GDAL reads as XML. The lists only declare options; acting on their
 * values is left to other code. The option names here repeat the constants in
 * street_driver_metadata.h, so a rename has to be made in both places.
 */
#include "inspector/driver/street_driver_metadata.h"

namespace {

// Adjacent literals join into one XML string. Attribute values stand in single quotes, so a
// description must not contain an apostrophe, here or in the lists below.
constexpr const char* kOpenOptions =
    "<OpenOptionList>"
    "  <Option name='NAMES_FROM_CARRIED_WORD' type='boolean' default='NO' description="
    "'The segments layer gains the field name: the street name its carried word indexes, "
    "null outside the names table (nothing in a file says that it uses the word so)'/>"
    "</OpenOptionList>";

// The descriptions promise an order of precedence, P1_BITS over P1 over the source metadata, that
// the code reading these options has to keep. Sixteen digits are two for each of the 8 bytes.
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
    "does not apply: a set is never opened for update)'/>"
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

}  // namespace

void describe_street_driver(GDALDriver& driver) {
  // GDAL programs look at these flags to decide what to offer the driver for, so a flag must be
  // set only for what the driver can do.
  driver.SetMetadataItem(GDAL_DCAP_VECTOR, "YES");
  driver.SetMetadataItem(GDAL_DCAP_CREATE, "YES");
  driver.SetMetadataItem(GDAL_DCAP_MULTIPLE_VECTOR_LAYERS, "YES");
  driver.SetMetadataItem(GDAL_DMD_LONGNAME,
                         "Street files (old single file 1.0/2.0 read; version 3.0 set read and "
                         "written)");
  // Extensions are separated by spaces and written without a dot.
  driver.SetMetadataItem(GDAL_DMD_EXTENSIONS, "st st1 st2 st3");
  driver.SetMetadataItem(GDAL_DMD_HELPTOPIC, "man 7 v2to3-gdal");
  driver.SetMetadataItem(GDAL_DMD_OPENOPTIONLIST, kOpenOptions);
  // GDAL checks the options a user gives against these lists and warns of a name that is not in
  // them, so a new option needs an entry here too.
  driver.SetMetadataItem(GDAL_DMD_CREATIONOPTIONLIST, kCreationOptions);
  driver.SetMetadataItem(GDAL_DS_LAYER_CREATIONOPTIONLIST, kLayerCreationOptions);
  // These are the field types that the readers in street_feature_records.cpp take for numbers:
  // integer_field has a branch for integers, one for reals and one for text.
  driver.SetMetadataItem(GDAL_DMD_CREATIONFIELDDATATYPES, "Integer Integer64 Real String");
}
