#pragma once

// What stinfo and its export helper (stinfo-gdal-export) agree on. GDAL
// and its hundred shared libraries stay out of stinfo's own process: the
// export runs in the helper, a program of its own linked with GDAL, which
// loads the street file itself through the same loaders from descriptors
// that stinfo opened and passes it, so both read the same files and no
// object crosses between the two.
//
// The command line stinfo gives the helper, which it starts once per
// export:
//
//   stinfo-gdal-export --build VERSION --parent PID --export OUT
//                      [--format NAME] [--srs TEXT]
//                      [--names-from-carried-word] INPUT
//       VERSION is export_helper_version() of stinfo's build: a helper of
//       another build ends at once with kHelperOtherBuild, having written
//       nothing. PID is stinfo's process number: a helper whose parent is
//       not that process (stinfo ended before it started) does nothing,
//       and the kernel ends the helper when stinfo ends.
//       INPUT is "--old NAME FD" for an old street file, or "--set BASE"
//       followed by "--member FILE FD" for each of the set's three files,
//       FD being "-" for a file stinfo could not open.
//   stinfo-gdal-export --version
//       prints export_helper_version() and a newline, for a person.
//
// Descriptor kFolderDescriptor is the private folder stinfo made beside
// OUT (output_publication.h). The helper writes the export's files there,
// reaching it as /proc/self/fd/N, and nowhere else; it never renames a
// file into OUT's folder. stinfo alone publishes: once the helper has
// ended with kHelperExported, stinfo checks that the folder holds every
// file of the export's plan (export_names.h) as a regular file, and no
// other, and only then renames them into place.
//
// The helper's status is kHelperExported when the export was written, and
// kHelperFailed after its own message on standard error, "stinfo: OUT:
// ...". A write that failed for want of room, of the file size limit, or
// of the disk is told on standard output instead, "failed-write ERRNO"
// and then "gdal-says TEXT" when GDAL said something, so that stinfo says
// it in the words of its other outputs. Anything else (a signal, another
// status) is a broken helper, which stinfo reports.

#include <string>

namespace stinfo::exports {

#ifndef V2TO3_VERSION
#error "V2TO3_VERSION names the build of both programs"
#endif

constexpr const char* kExportHelperFile = "stinfo-gdal-export";

// The private folder, then the input files from kFirstPassedDescriptor.
constexpr int kFolderDescriptor = 3;
constexpr int kFirstPassedDescriptor = 4;

constexpr int kHelperExported = 0;
constexpr int kHelperFailed = 2;
constexpr int kHelperOtherBuild = 3;

constexpr const char* kHelperFailedWrite = "failed-write";
constexpr const char* kHelperGdalSays = "gdal-says";

// The build both programs must share; it changes with every release and
// with every change of the command line above.
inline std::string export_helper_version() {
  return std::string(kExportHelperFile) + " (v2to3) " + V2TO3_VERSION + ", protocol 3";
}

}  // namespace stinfo::exports
