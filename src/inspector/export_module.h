#pragma once

// The boundary between stinfo and its GDAL export module
// (stinfo-gdal-export.so). GDAL brings some hundred shared libraries whose
// loading costs many times a whole run of any other output, so stinfo
// loads the module, and GDAL with it, only when --export is given.
//
// Both sides are built from these sources in one build and pass the
// inspector's own types; the module answers the interface text of its
// build, and stinfo calls it only when that text is its own, so a module
// of another build is refused rather than misread.
//
// stinfo may carry its own C++ runtime (linked statically) while the
// module uses the shared one GDAL needs, so what crosses is kept to what
// two copies of the same runtime agree on: the module only reads the
// content and the request (their layout is the headers'), never frees or
// changes them; no exception crosses (the module hands its message, as C
// text, to the sink); and the only symbols either side makes visible are
// the module's two entry points.

#include <string>

#include "inspector/street_export.h"

#ifndef V2TO3_VERSION
#error "V2TO3_VERSION names the build on both sides of the boundary"
#endif

extern "C" {
// Receives the whole message of a failed export, "stinfo: OUT: ...\n".
using ExportMessageSink = void (*)(void* context, const char* text);
using ExportInterfaceEntry = const char* (*)();
// 1 when the export was written, 0 after a message to sink.
using ExportStreetsEntry = int (*)(const StreetContent* content, const ExportRequest* request,
                                   ExportMessageSink sink, void* context);
}

constexpr const char* kExportModuleFile = "stinfo-gdal-export.so";
constexpr const char* kExportInterfaceSymbol = "stinfo_export_interface";
constexpr const char* kExportStreetsSymbol = "stinfo_export_streets";

// The version and the layout of what crosses the boundary.
// Both sides are compiled with the project's version as V2TO3_VERSION.
inline std::string export_interface_text() {
  return std::string("v2to3 ") + V2TO3_VERSION + ", libstdc++ " + std::to_string(__GLIBCXX__) +
         ", content " + std::to_string(sizeof(StreetContent)) + ", request " +
         std::to_string(sizeof(ExportRequest)) + ", finding " + std::to_string(sizeof(Finding));
}

// The export itself, inside the module: false after a message on err.
bool export_through_gdal(const StreetContent& content, const ExportRequest& request,
                         std::ostream& err);
