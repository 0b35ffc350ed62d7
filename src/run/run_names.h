#pragma once

// Names and header texts of one conversion, process-wide.
//
// The conversion driver sets them: the identity and version texts at start,
// the two names from the typed lines. The reader opens the input file name,
// the writers append ".st1", ".st2" and ".st3" to the output base name and
// copy the texts into their headers, and the fatal report shows either name.

#include <cstddef>

namespace v2to3::run {

constexpr std::size_t kNameFieldSize = 100;      // 99 characters and the terminator
constexpr std::size_t kInputBaseMaxLength = 96;  // leaves room for ".st"
constexpr std::size_t kIdentityFieldSize = 30;
constexpr std::size_t kVersionTextSize = 5;

struct RunNames {
  char input_file_name[kNameFieldSize];   // typed base name plus ".st"
  char output_base_name[kNameFieldSize];  // typed base name, no extension
  char identity_st1[kIdentityFieldSize];  // "STREET FILE1"
  char identity_st2[kIdentityFieldSize];  // "STREET FILE2"
  char identity_st3[kIdentityFieldSize];  // "STREET FILE3"
  char version_text[kVersionTextSize];    // "V3.0"
};

extern RunNames g_run;

// Sets the identity and version texts.
void set_header_texts();

// The names as a new process starts, header texts set.
void reset_run_state();

// Room for the output base name, a four-character extension and the
// terminator.
constexpr std::size_t kNewFilePathSize = kNameFieldSize + 4;

// Writes the path of the new file with that extension (".st1", ".st2",
// ".st3") into path.
void form_new_file_path(const char* extension, char* path);

}  // namespace v2to3::run
