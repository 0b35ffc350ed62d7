/*
 * Keeps the run's names and forms output paths from them; a reset also forgets the taken folder.
 */
#include "run/run_names.h"

#include <cstring>

#include "format/street_set_v3.h"
#include "run/run_end.h"

namespace v2to3::run {

RunNames g_run = {};

void set_header_texts() {
  std::strcpy(g_run.identity_st1, format::kSt1Identity);
  std::strcpy(g_run.identity_st2, format::kSt2Identity);
  std::strcpy(g_run.identity_st3, format::kSt3Identity);
  std::strcpy(g_run.version_text, format::kV3VersionText);
}

void form_new_file_path(const char* extension, char* path) {
  // Base "MAP" with ".st1" gives "MAP.st1"; path needs kNewFilePathSize bytes.
  std::strcpy(path, g_run.output_base_name);
  std::strcat(path, extension);
}

void reset_run_state() {
  g_run = RunNames{};
  // Clearing g_run blanked these texts too.
  set_header_texts();
  reset_run_end();
}

}  // namespace v2to3::run
