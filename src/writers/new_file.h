#pragma once

// Creating one file of the new set: the output base name with its
// extension, opened for writing (an existing file is emptied). A file that
// cannot be created ends the run through the fatal report with the given
// code, naming the output base name.

#include <cstdint>

struct BinaryFile;

BinaryFile* create_new_file(const char* extension, std::int16_t code);
