#include "writers/new_file.h"

#include <cstring>

#include "control/fatal_io_error.h"
#include "control/run_names.h"
#include "platform/binary_file.h"

BinaryFile* create_new_file(const char* extension, std::int16_t code) {
  char path[kNameFieldSize + 4];
  std::strcpy(path, g_run.output_base_name);
  std::strcat(path, extension);
  BinaryFile* file = open_binary_file(path, FileMode::kWrite);
  if (file == nullptr) {
    fatal_io_error(g_run.output_base_name, code);
  }
  return file;
}
