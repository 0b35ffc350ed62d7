/*
 * Holds the run's shared names and sets the new files' identity and version texts.
 */
#include "control/run_names.h"

#include <cstring>

RunNames g_run = {};

void set_header_texts() {
  std::strcpy(g_run.identity_st1, "STREET FILE1");
  std::strcpy(g_run.identity_st2, "STREET FILE2");
  std::strcpy(g_run.identity_st3, "STREET FILE3");
  std::strcpy(g_run.version_text, "V3.0");
}
