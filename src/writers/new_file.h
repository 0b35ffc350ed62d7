#pragma once

// The files of the new set: the output base name with ".st1", ".st2" or
// ".st3" appended.

#include <cstddef>
#include <cstdint>

#include "control/run_names.h"

struct BinaryFile;

// Room for the output base name, a four-character extension and the
// terminator.
constexpr std::size_t kNewFilePathSize = kNameFieldSize + 4;

// Writes the path of the new file with that extension into path.
void form_new_file_path(const char* extension, char* path);

// Opens the new file with that extension for writing (an existing file is
// emptied). A file that cannot be created ends the run through the fatal
// report with the given code, naming the output base name.
BinaryFile* create_new_file(const char* extension, std::int16_t code);
