#include "reader/address_staging.h"

#include <cstring>

#include "format/conversion_rules.h"
#include "platform/common/binary_file.h"
#include "platform/common/disk_space.h"
#include "platform/common/kernel_copy.h"
#include "text/text_utils.h"

namespace v2to3::reader {

format::AddressRecordV2 g_current_address = {};
platform::BinaryFile* g_staging_read = nullptr;
bool g_staging_made = false;
platform::FileIdentity g_staging_identity = {};

namespace {

constexpr std::size_t kDriveTextSize = 100;

unsigned char g_copy_buffer[kCopyPieceSize];  // not reset: each piece fills it first

void reset_current_address() {
  g_current_address.first_address = 0;
  std::strcpy(g_current_address.tag1, ".");
  g_current_address.second_address = 0;
  std::strcpy(g_current_address.tag2, ".");
  std::strcpy(g_current_address.tag3, ".");
}

// The buffered copy: pieces of kCopyPieceSize bytes, one read and one write
// each, from the current position of input to its end. Answers false at the
// first short read or failed write.
bool copy_pieces(platform::BinaryFile* input, platform::BinaryFile* staging, std::int64_t size) {
  std::int64_t position = tell_position(input);
  for (;;) {
    const std::int64_t remaining = size > position ? size - position : 0;
    const std::size_t piece = remaining > static_cast<std::int64_t>(kCopyPieceSize)
                                  ? kCopyPieceSize
                                  : static_cast<std::size_t>(remaining);
    if (piece == 0) {
      return true;
    }
    if (read_items(input, g_copy_buffer, 1, piece) != piece ||
        write_items(staging, g_copy_buffer, 1, piece) != piece) {
      return false;
    }
    position += static_cast<std::int64_t>(piece);
  }
}

// The whole copy: the kernel copies where it can, and where it refuses (two
// file systems it cannot copy between, an old kernel) the pieces take over
// from the point it reached, so no byte is copied twice.
bool copy_area(platform::BinaryFile* input, platform::BinaryFile* staging, std::int64_t size) {
  const std::int64_t remaining = size - tell_position(input);
  if (remaining > 0) {
    const platform::KernelCopy kernel = copy_in_kernel(input, staging, remaining);
    if (kernel.complete) {
      return true;
    }
    if (!kernel.refused) {
      return false;
    }
  }
  return copy_pieces(input, staging, size);
}

}  // namespace

std::int16_t stage_address_records(const char* input_name, std::int32_t address_start,
                                   const char* staging_name) {
  g_staging_made = false;
  g_staging_identity = platform::FileIdentity{};
  if (std::strcmp(input_name, staging_name) == 0) {
    return 0;
  }
  platform::BinaryFile* input = open_binary_file(input_name, platform::FileMode::kRead);
  platform::BinaryFile* staging = open_binary_file(staging_name, platform::FileMode::kCreateNew);
  if (input == nullptr || staging == nullptr) {
    if (input != nullptr) {
      close_binary_file(input);
    }
    if (staging != nullptr) {
      close_binary_file(staging);
    }
    return 0;
  }

  // The file read back later is checked against this identity; a staging
  // file whose identity cannot be read could not be told from another file
  // put under its name, so it is no copy (left empty, as without room).
  g_staging_identity = identity_of(staging);
  const bool identified = !(g_staging_identity == platform::FileIdentity{});
  const bool sized = identified && seek_to_end(input);
  const std::int64_t size = sized ? tell_position(input) : 0;
  const std::int64_t needed = size - address_start + kFreeSpaceMargin;
  if (!sized || has_free_space(staging_name, needed) == 0) {
    close_binary_file(input);
    close_binary_file(staging);
    return 0;
  }

  // A copy that stops short would silently drop address records from the
  // new address file, so any failure throws the partial copy away.
  const bool copied = seek_from_start(input, address_start) && copy_area(input, staging, size);
  close_binary_file(input);
  const bool closed = close_binary_file(staging);
  if (!copied || !closed) {
    platform::delete_file(staging_name);
    return 0;
  }
  g_staging_made = true;
  return 1;
}

std::int16_t has_free_space(const char* path, std::int64_t needed) {
  std::uint64_t free_bytes = 0;
  if (drive_free_bytes(path, &free_bytes) == 0) {
    return 0;
  }
  if (needed < 0) {
    return 1;
  }
  return free_bytes > static_cast<std::uint64_t>(needed) ? 1 : 0;
}

int drive_number_of(const char* path) {
  if (text::count_char(path, ':') == 0 || std::strlen(path) >= kDriveTextSize) {
    return 0;
  }
  char drive[kDriveTextSize];
  std::strcpy(drive, path);
  text::replace_char(drive, ':', '\0');
  text::remove_spaces(drive);
  text::to_upper_string(drive);
  if (drive[0] >= 'A' && drive[0] <= 'Z' && drive[1] == '\0') {
    return drive[0] - 'A' + 1;
  }
  return 0;
}

std::int16_t drive_free_bytes(const char* path, std::uint64_t* free_bytes) {
  if (!platform::query_disk_free_bytes(drive_number_of(path), free_bytes)) {
    *free_bytes = 0;
    return 0;
  }
  return 1;
}

std::int16_t fetch_address_record(std::int16_t index) {
  reset_current_address();
  if (g_staging_read == nullptr || index < 0) {
    return 0;
  }
  unsigned char record[format::kAddressRecordV2Size];
  const std::int64_t offset =
      static_cast<std::int64_t>(index) * static_cast<std::int64_t>(format::kAddressRecordV2Size);
  if (!seek_from_start(g_staging_read, offset) ||
      read_items(g_staging_read, record, format::kAddressRecordV2Size, 1) != 1) {
    return 0;
  }
  g_current_address = format::decode_address_v2(record);
  clean_address_tags(g_current_address);
  return 1;
}

}  // namespace v2to3::reader
