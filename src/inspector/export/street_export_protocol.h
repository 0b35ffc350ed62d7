#pragma once

// What stinfo and its export helper (stinfo-gdal-export) agree on. GDAL
// and its hundred shared libraries stay out of stinfo's own process: the
// export runs in the helper, a program of its own linked with GDAL, which
// loads the street file itself through the same loaders from descriptors
// that stinfo opened and passes it, so both read the same files and no
// object crosses between the two.
//
// The command line stinfo gives the helper:
//
//   stinfo-gdal-export --version
//       prints export_helper_version() and a newline; stinfo runs the
//       export only when the answer is its own, so that a helper of
//       another build is refused rather than misread.
//   stinfo-gdal-export --export OUT [--format NAME] [--srs TEXT]
//                      [--overwrite] INPUT
//       where INPUT is "--old NAME FD" for an old street file, or
//       "--set BASE" followed by "--member FILE FD" for each of the set's
//       three files, FD being "-" for a file stinfo could not open.
//
// The helper's status is 0 when the export was written, and 2 after its
// own message on standard error, "stinfo: OUT: ...". Anything else (a
// signal, another status) is a broken helper, which stinfo reports.
//
// The helper writes the export in a private folder beside OUT, which it
// removes itself at every end it can see, a signal included. A helper
// killed outright cannot: stinfo then removes, before it reaps the helper
// (so while its process number is still its own), the private folders
// named after that number directly in OUT's folder (private_folder.h).

#include <string>

#ifndef V2TO3_VERSION
#error "V2TO3_VERSION names the build of both programs"
#endif

constexpr const char* kExportHelperFile = "stinfo-gdal-export";

// The first descriptor number of the input files passed to the helper.
constexpr int kFirstPassedDescriptor = 3;

constexpr int kHelperExported = 0;
constexpr int kHelperFailed = 2;

// The helper's answer to --version; it changes with every release and
// with every change of the command line above.
inline std::string export_helper_version() {
  return std::string(kExportHelperFile) + " (v2to3) " + V2TO3_VERSION + ", protocol 2";
}
