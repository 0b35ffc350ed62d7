#include "writers/new_file.h"

#include <cstring>

#include "control/fatal_io_error.h"
#include "platform/binary_file.h"

void form_new_file_path(const char* extension, char* path) {
  std::strcpy(path, g_run.output_base_name);
  std::strcat(path, extension);
}

BinaryFile* create_new_file(const char* extension, std::int16_t code) {
  char path[kNewFilePathSize];
  form_new_file_path(extension, path);
  BinaryFile* file = open_binary_file(path, FileMode::kWrite);
  if (file == nullptr) {
    fatal_io_error(g_run.output_base_name, code);
  }
  return file;
}
