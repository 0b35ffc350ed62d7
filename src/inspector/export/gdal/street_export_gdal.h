#pragma once

// The export through GDAL, the export helper's work: the decoded content
// written into a private folder beside OUT, closed with every error
// checked, reopened and its layers counted, and only then published under
// the final names (output_publication.h), OUT first.
//
// The files of an export are the ones the reopened datasets name, with the
// .cpg (Shapefile) and .csvt, and with a coordinate system .prj (CSV),
// added to them; a Shapefile named in upper case (O.SHP) has its parts in
// upper case too. Only drivers that write files are taken: a driver
// reached by a connection string is refused, and so, before anything is
// written beside OUT, is one that a sample export in memory shows to write
// a folder, to lose a layer or records, or to write files the export does
// not declare.

#include <ostream>
#include <vector>

#include "inspector/common/street_content.h"
#include "inspector/export/street_export.h"
#include "platform/file_identity.h"

// False, after a message "stinfo: OUT: ..." on err, when the export failed;
// nothing of a failed export is left behind. inputs are the files the
// content was loaded from, which the export never replaces.
bool export_through_gdal(const StreetContent& content, const ExportRequest& request,
                         const std::vector<FileIdentity>& inputs, std::ostream& err);
