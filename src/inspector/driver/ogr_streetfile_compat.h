#pragma once

// The driver's one source serves GDAL 3.6 to 3.13. GDAL changes the
// C++ interface of a driver between versions, so every signature that
// changed is given here once, in the form the GDAL compiled against
// wants, and the driver declares each override once through it. No other
// file of the driver branches on GDAL's version.
//
// Built and tested: 3.6 (Debian 12), 3.10 (Debian 13) and 3.13 (Debian
// sid). The thresholds at 3.7, 3.8, 3.9, 3.11 and 3.12 follow GDAL's
// migration notes; no GDAL of those versions was at hand, so a build on
// 3.7, 3.8, 3.9, 3.11 or 3.12 is untested (marked UNTESTED below; the
// checks at the end still stop such a build where a threshold is wrong).

#include <gdal_priv.h>
#include <gdal_version.h>
#include <ogrsf_frmts.h>

#include <type_traits>
#include <utility>

namespace stinfo::driver {

#define STREET_GDAL_AT_LEAST(major, minor) \
  (GDAL_VERSION_NUM >= GDAL_COMPUTE_VERSION(major, minor, 0))

// 3.12 (UNTESTED at 3.12; tested at 3.13): the questions a dataset or a
// layer answers without changing are const: GetLayerCount, GetLayer,
// GetLayerDefn, TestCapability. An override may still return a non-const
// pointer (a covariant return), so only the qualifier differs.
#if STREET_GDAL_AT_LEAST(3, 12)
#define STREET_GDAL_CONST const
#else
#define STREET_GDAL_CONST
#endif

// 3.11 (UNTESTED at 3.11; tested at 3.13): a layer's extent is asked
// through IGetExtent, behind a GetExtent that is no longer virtual.
// Before, both GetExtent overloads were virtual. Either way the layer
// answers through its member extent_of(geometry field, envelope).
#if STREET_GDAL_AT_LEAST(3, 11)
#define STREET_GDAL_EXTENT_OVERRIDES                                                    \
  OGRErr IGetExtent(int geometry_field, OGREnvelope* extent, bool /*force*/) override { \
    return extent_of(geometry_field, extent);                                           \
  }
#else
#define STREET_GDAL_EXTENT_OVERRIDES                                                  \
  OGRErr GetExtent(OGREnvelope* extent, int /*force*/) override {                     \
    return extent_of(0, extent);                                                      \
  }                                                                                   \
  OGRErr GetExtent(int geometry_field, OGREnvelope* extent, int /*force*/) override { \
    return extent_of(geometry_field, extent);                                         \
  }
#endif

// 3.9 (UNTESTED at 3.9; tested at 3.10): CreateField takes its
// definition const.
#if STREET_GDAL_AT_LEAST(3, 9)
using StreetFieldDefnArg = const OGRFieldDefn*;
#else
using StreetFieldDefnArg = OGRFieldDefn*;
#endif

// ICreateLayer's parameters after the layer's name, none of which a set
// keeps: 3.9 (UNTESTED at 3.9; tested at 3.10) gives the geometry field
// whole and the options as CSLConstList; 3.8 (UNTESTED) made the
// reference system const; 3.6 and 3.7 pass it mutable.
// STREET_GDAL_CREATE_LAYER_SRS is the reference system given, or null,
// in the override's body.
#if STREET_GDAL_AT_LEAST(3, 9)
#define STREET_GDAL_CREATE_LAYER_REST \
  const OGRGeomFieldDefn *street_geometry_given, CSLConstList /*options*/
#define STREET_GDAL_CREATE_LAYER_SRS \
  (street_geometry_given != nullptr ? street_geometry_given->GetSpatialRef() : nullptr)
#elif STREET_GDAL_AT_LEAST(3, 8)
#define STREET_GDAL_CREATE_LAYER_REST \
  const OGRSpatialReference *street_srs_given, OGRwkbGeometryType /*type*/, char ** /*options*/
#define STREET_GDAL_CREATE_LAYER_SRS street_srs_given
#else
#define STREET_GDAL_CREATE_LAYER_REST \
  OGRSpatialReference *street_srs_given, OGRwkbGeometryType /*type*/, char ** /*options*/
#define STREET_GDAL_CREATE_LAYER_SRS street_srs_given
#endif

// 3.13: the options GDAL's Create hands the driver (pfnCreate) are
// CSLConstList.
#if STREET_GDAL_AT_LEAST(3, 13)
using StreetCreateOptions = CSLConstList;
#else
using StreetCreateOptions = char**;
#endif

// 3.13: GetMetadata answers CSLConstList.
#if STREET_GDAL_AT_LEAST(3, 13)
using StreetMetadataList = CSLConstList;
#else
using StreetMetadataList = char**;
#endif

// 3.7 (UNTESTED at 3.7; tested at 3.10): FlushCache answers a CPLErr (it
// was void), and a dataset has a virtual Close, which GDALClose calls
// before deleting it; 3.13 gives Close a progress callback. A dataset
// that writes declares STREET_GDAL_CLOSE_DECLARATION and defines
// CPLErr X::Close(STREET_GDAL_CLOSE_PARAMETERS); on 3.6 it is a plain
// member, which the destructor calls. A FlushCache override returns
// STREET_GDAL_FLUSH_RESULT(error).
#if STREET_GDAL_AT_LEAST(3, 7)
using StreetFlushResult = CPLErr;
#define STREET_GDAL_FLUSH_RESULT(error) (error)
#else
using StreetFlushResult = void;
#define STREET_GDAL_FLUSH_RESULT(error) static_cast<void>(error)
#endif
#if STREET_GDAL_AT_LEAST(3, 13)
#define STREET_GDAL_CLOSE_PARAMETERS GDALProgressFunc /*progress*/, void* /*progress_data*/
#define STREET_GDAL_CLOSE_DECLARATION \
  CPLErr Close(GDALProgressFunc progress = nullptr, void* progress_data = nullptr) override
#elif STREET_GDAL_AT_LEAST(3, 7)
#define STREET_GDAL_CLOSE_PARAMETERS
#define STREET_GDAL_CLOSE_DECLARATION CPLErr Close() override
#else
#define STREET_GDAL_CLOSE_PARAMETERS
#define STREET_GDAL_CLOSE_DECLARATION CPLErr Close()
#endif

// The forms above that no override of today's driver uses, checked
// against the GDAL compiled against, so that a wrong threshold stops the
// build rather than the editing code that comes to use them.
static_assert(
    std::is_same_v<decltype(std::declval<GDALDataset&>().FlushCache(false)), StreetFlushResult>);
static_assert(
    std::is_same_v<decltype(std::declval<GDALMajorObject&>().GetMetadata("")), StreetMetadataList>);
static_assert(std::is_same_v<decltype(GDALDriver::pfnCreate),
                             GDALDataset* (*)(const char*, int, int, int, GDALDataType,
                                              StreetCreateOptions)>);
#if STREET_GDAL_AT_LEAST(3, 7)
static_assert(std::is_same_v<decltype(&GDALDataset::Close),
                             CPLErr (GDALDataset::*)(STREET_GDAL_CLOSE_PARAMETERS)>);
#endif

}  // namespace stinfo::driver
