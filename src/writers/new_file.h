#pragma once

// The skeleton every writer of the new set shares: create the file, write
// its header and records, close it, and end the run through the fatal
// report with the code of the step that failed.
//
// Output is buffered, so a full disk may only show when the file is closed.
// A failed close is reported with the code of the last write made, the one
// whose bytes did not reach the disk.

#include <cstddef>
#include <cstdint>
#include <span>

namespace v2to3::platform {
struct BinaryFile;
}  // namespace v2to3::platform

namespace v2to3::writers {

struct NewFile {
  platform::BinaryFile* file;
  std::int16_t last_code;  // code of the last write made
};

// Opens the output base name plus extension for writing (an existing file
// is emptied), or ends the run with create_code.
NewFile create_new_file(const char* extension, std::int16_t create_code);

// Writes the bytes as one record; answers false when they could not be
// handed on. The code is remembered as the last write's.
bool write_new_record(NewFile& file, std::span<const unsigned char> bytes, std::int16_t code);

// Writes the bytes as one record, or ends the run with the code.
void write_or_end(NewFile& file, std::span<const unsigned char> bytes, std::int16_t code);

// Closes the file, or ends the run with the code of the last write made.
void close_or_end(NewFile& file);

}  // namespace v2to3::writers
