#include "writers/name_file_writer.h"

#include <cstring>

#include "control/fatal_io_error.h"
#include "control/run_names.h"
#include "platform/binary_file.h"
#include "platform/little_endian.h"
#include "reader/street_tables.h"
#include "writers/new_file.h"

namespace {

void encode_header(unsigned char* header) {
  std::memset(header, 0, kSt3HeaderSize);
  std::strncpy(reinterpret_cast<char*>(header), g_run.identity_st3, kSt3IdentitySize - 1);
  std::strncpy(reinterpret_cast<char*>(header + kSt3IdentitySize), g_run.version_text,
               kSt3VersionSize - 1);
  write_le32s(header + 50, g_street.name_last_index);
}

// The name of an old record, with zeros behind it. An old record without a
// terminator gives its first 29 characters.
void encode_name(const unsigned char* old_record, unsigned char* record) {
  std::memset(record, 0, kNameRecordSize);
  for (std::size_t i = 0; i + 1 < kNameRecordSize && old_record[i] != 0; ++i) {
    record[i] = old_record[i];
  }
}

}  // namespace

void write_name_file() {
  const char* base = g_run.output_base_name;
  BinaryFile* file = create_new_file(".st3", kCreateNameFile);

  unsigned char header[kSt3HeaderSize];
  encode_header(header);
  if (write_items(file, header, kSt3HeaderSize, 1) != 1) {
    fatal_io_error(base, kWriteNameHeader);
  }

  std::int16_t last_code = kWriteNameHeader;
  for (std::int32_t i = 0; i <= g_street.name_last_index; ++i) {
    unsigned char record[kNameRecordSize];
    encode_name(g_street.names[i], record);
    last_code = kWriteNameRecord;
    if (write_items(file, record, kNameRecordSize, 1) != 1) {
      fatal_io_error(base, kWriteNameRecord);
    }
  }
  // Buffered bytes reach the disk at the close; a full disk shows there.
  if (!close_binary_file(file)) {
    fatal_io_error(base, last_code);
  }
}
