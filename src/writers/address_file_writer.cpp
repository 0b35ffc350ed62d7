#include "writers/address_file_writer.h"

#include "format/conversion_rules.h"
#include "format/text_field.h"
#include "platform/common/binary_file.h"
#include "reader/address_staging.h"
#include "reader/street_tables.h"
#include "run/fatal_io_error.h"
#include "run/run_end.h"
#include "run/run_names.h"
#include "writers/new_file.h"

namespace v2to3::writers {

unsigned char g_address_record[format::kAddressRecordV3Size] = {};

namespace {

void write_header(NewFile& file) {
  format::St2Header header{};
  format::copy_text(header.identity, run::g_run.identity_st2);
  format::copy_text(header.version, run::g_run.version_text);
  unsigned char bytes[format::kV3HeaderSize];
  encode_st2_header(header, bytes);
  write_or_end(file, bytes, run::kWriteAddressHeader);
}

// Both files are closed before the report, so that it deletes a closed
// staging file.
[[noreturn]] void fail_record(NewFile& file) {
  platform::close_binary_file(file.file);
  close_binary_file(reader::g_staging_read);
  reader::g_staging_read = nullptr;
  fatal_io_error(run::g_run.output_base_name, run::kWriteAddressRecord);
}

}  // namespace

AddressReadBack write_address_file() {
  NewFile file = create_new_file(".st2", run::kCreateAddressFile);
  write_header(file);

  // Without this run's copy the address file is the header alone. The file
  // read back must be the one the copy created: a link, or another file
  // put under the name since, is never read.
  reader::g_staging_read =
      reader::g_staging_made ? open_binary_file(run::kStagingFileName, platform::FileMode::kReadOwn)
                             : nullptr;
  if (reader::g_staging_read != nullptr &&
      !(identity_of(reader::g_staging_read) == reader::g_staging_identity)) {
    close_binary_file(reader::g_staging_read);
    reader::g_staging_read = nullptr;
  }
  if (reader::g_staging_read == nullptr) {
    close_or_end(file);
    return AddressReadBack::kNone;
  }
  std::int32_t index = 0;
  for (; index <= reader::g_street.segment_last_index &&
         reader::fetch_address_record(static_cast<std::int16_t>(index)) == 1;
       ++index) {
    encode_address_v3(convert_address(reader::g_current_address), g_address_record);
    if (!write_new_record(file, g_address_record, run::kWriteAddressRecord)) {
      fail_record(file);
    }
  }
  const bool read_failed = had_read_error(reader::g_staging_read);
  close_binary_file(reader::g_staging_read);
  reader::g_staging_read = nullptr;
  close_or_end(file);
  if (!read_failed) {
    return AddressReadBack::kComplete;
  }
  return index == 0 ? AddressReadBack::kNone : AddressReadBack::kPart;
}

}  // namespace v2to3::writers
