/*
 * Opens, fills and closes one output file, turning failures into the fatal report under the output
 * base name; only write_new_record leaves that to its caller. The NewFile passed between the calls
 * carries the code a late close error is reported with.
 */
#include "writers/new_file.h"

#include "platform/common/binary_file.h"
#include "run/fatal_io_error.h"
#include "run/run_names.h"

namespace v2to3::writers {

NewFile create_new_file(const char* extension, std::int16_t create_code) {
  char path[run::kNewFilePathSize];
  run::form_new_file_path(extension, path);
  platform::BinaryFile* file = open_binary_file(path, platform::FileMode::kWrite);
  if (file == nullptr) {
    run::fatal_io_error(run::g_run.output_base_name, create_code);
  }
  // Until a first write replaces it, a failed close reports the create code.
  return NewFile{file, create_code};
}

bool write_new_record(NewFile& file, std::span<const unsigned char> bytes, std::int16_t code) {
  file.last_code = code;
  return platform::write_items(file.file, bytes.data(), bytes.size(), 1) == 1;
}

void write_or_end(NewFile& file, std::span<const unsigned char> bytes, std::int16_t code) {
  if (!write_new_record(file, bytes, code)) {
    run::fatal_io_error(run::g_run.output_base_name, code);
  }
}

void close_or_end(NewFile& file) {
  if (!platform::close_binary_file(file.file)) {
    run::fatal_io_error(run::g_run.output_base_name, file.last_code);
  }
}

}  // namespace v2to3::writers
