/*
 * Creates the .st3 file, writes a header that carries the last name index, then decodes and
 * re-encodes the entries of the street tables one by one and closes the file. A failing step ends
 * the run by itself, so nothing is returned.
 */
#include "writers/name_file_writer.h"

#include "format/street_file_v2.h"
#include "format/street_set_v3.h"
#include "format/text_field.h"
#include "reader/street_tables.h"
#include "run/fatal_io_error.h"
#include "run/run_names.h"
#include "writers/new_file.h"

namespace v2to3::writers {

void write_name_file() {
  NewFile file = create_new_file(".st3", run::kCreateNameFile);

  format::St3Header header{};
  format::copy_text(header.identity, run::g_run.identity_st3);
  format::copy_text(header.version, run::g_run.version_text);
  header.name_last_index = reader::g_street.name_last_index;
  unsigned char header_bytes[format::kV3HeaderSize];
  encode_st3_header(header, header_bytes);
  write_or_end(file, header_bytes, run::kWriteNameHeader);

  // The index is the last one, not a count: -1 stands for no names and leaves the header alone.
  for (std::int32_t i = 0; i <= reader::g_street.name_last_index; ++i) {
    unsigned char record[format::kNameRecordSize];
    encode_name_record(format::decode_name_record(reader::g_street.names[i]), record);
    write_or_end(file, record, run::kWriteNameRecord);
  }
  close_or_end(file);
}

}  // namespace v2to3::writers
