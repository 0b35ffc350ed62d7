#include "writers/address_file_writer.h"

#include <cstring>

#include "control/fatal_io_error.h"
#include "control/run_names.h"
#include "platform/binary_file.h"
#include "platform/little_endian.h"
#include "reader/address_staging.h"
#include "reader/staging_file_name.h"
#include "reader/street_tables.h"
#include "writers/new_file.h"

unsigned char g_address_record[kAddressRecordV3Size] = {};

namespace {

std::int32_t plus_one(std::int32_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1U);
}

void write_header(BinaryFile* file, const char* base) {
  unsigned char header[kSt2HeaderSize] = {};
  std::strncpy(reinterpret_cast<char*>(header), g_run.identity_st2, kSt2IdentitySize - 1);
  std::strncpy(reinterpret_cast<char*>(header + kSt2IdentitySize), g_run.version_text,
               kSt2VersionSize - 1);
  if (write_items(file, header, kSt2HeaderSize, 1) != 1) {
    fatal_io_error(base, kWriteAddressHeader);
  }
}

void build_record(const AddressRecordV2& current) {
  const AddressRangeV3 range = split_address_range(current.first_address, current.second_address);
  write_le32s(g_address_record + 0, range.left_from);
  write_le32s(g_address_record + 4, range.left_to);
  write_le32s(g_address_record + 8, range.right_from);
  write_le32s(g_address_record + 12, range.right_to);
  char* text = reinterpret_cast<char*>(g_address_record);
  std::strcpy(text + 16, current.tag1);
  std::strcpy(text + 19, current.tag1);
  std::strcpy(text + 22, current.tag3);
  std::strcpy(text + 28, current.tag3);
}

[[noreturn]] void fail_record(BinaryFile* file, const char* base) {
  close_binary_file(file);
  close_binary_file(g_staging_read);
  g_staging_read = nullptr;
  fatal_io_error(base, kWriteAddressRecord);
}

}  // namespace

AddressRangeV3 split_address_range(std::int32_t first_address, std::int32_t second_address) {
  std::int32_t a = first_address;
  std::int32_t b = second_address;
  if (a < b) {
    a = plus_one(a);
  } else if (a > b) {
    b = plus_one(b);
  }
  AddressRangeV3 range{a, b, a, b};
  if (a != 0 || b != 0) {
    range.right_from = plus_one(a);
    range.right_to = plus_one(b);
  }
  return range;
}

void write_address_file() {
  const char* base = g_run.output_base_name;
  BinaryFile* file = create_new_file(".st2", kCreateAddressFile);
  write_header(file, base);

  // Without a staging file (its copy failed) the address file is the header
  // alone, as for an empty address area.
  g_staging_read = open_binary_file(kStagingFileName, FileMode::kRead);
  bool wrote_record = false;
  if (g_staging_read != nullptr) {
    for (std::int32_t index = 0; index <= g_street.segment_last_index &&
                                 fetch_address_record(static_cast<std::int16_t>(index)) == 1;
         ++index) {
      build_record(g_current_address);
      wrote_record = true;
      if (write_items(file, g_address_record, kAddressRecordV3Size, 1) != 1) {
        fail_record(file, base);
      }
    }
    close_binary_file(g_staging_read);
    g_staging_read = nullptr;
  }
  // Buffered bytes reach the disk at the close; a full disk shows there.
  if (!close_binary_file(file)) {
    fatal_io_error(base, wrote_record ? kWriteAddressRecord : kWriteAddressHeader);
  }
}
