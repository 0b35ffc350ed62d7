/*
 * Writes the header, then one record per name, through the shared new-file helpers; each helper
 * ends the run itself on failure, so no result is checked here.
 */
#include "writers/name_file_writer.h"

#include "format/street_file_v2.h"
#include "format/street_set_v3.h"
#include "format/text_field.h"
#include "reader/street_tables.h"
#include "run/fatal_io_error.h"
#include "run/run_names.h"
#include "writers/new_file.h"

void write_name_file() {
  NewFile file = create_new_file(".st3", kCreateNameFile);

  St3Header header{};
  copy_text(header.identity, g_run.identity_st3);
  copy_text(header.version, g_run.version_text);
  header.name_last_index = g_street.name_last_index;
  unsigned char header_bytes[kV3HeaderSize];
  encode_st3_header(header, header_bytes);
  write_or_end(file, header_bytes, kWriteNameHeader);

  // The last index is inclusive: with 1, records 0 and 1 are written.
  for (std::int32_t i = 0; i <= g_street.name_last_index; ++i) {
    unsigned char record[kNameRecordSize];
    encode_name_record(decode_name_record(g_street.names[i]), record);
    write_or_end(file, record, kWriteNameRecord);
  }
  close_or_end(file);
}
