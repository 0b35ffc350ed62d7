#pragma once

// The staging file: the address area of the old street file, copied byte
// for byte into "v2to3.tmp" in the current directory, and read back one
// record at a time, by segment index, while the address file is written.
// Record i of the staging file (AddressRecordV2, format/street_file_v2.h)
// starts at byte 20 * i and belongs to segment i.

#include <cstddef>
#include <cstdint>

#include "format/street_file_v2.h"

#include "platform/common/binary_file.h"

namespace v2to3::reader {

// Pieces of the copy; one buffer of this size serves every piece.
constexpr std::size_t kCopyPieceSize = 32766;
// Room asked for on the drive beyond the length of the address area.
constexpr std::int64_t kFreeSpaceMargin = 5000;

// The decoded fields of the last record fetched. After a fetch no tag is
// empty or holds whitespace: "." stands for no text.
extern format::AddressRecordV2 g_current_address;

// True once this run's copy is in the staging file. Only then is the
// staging file read back: after a failed copy, whatever else has its name
// (a file left by another run that could not be deleted, a link) is never
// opened.
extern bool g_staging_made;
// The staging file this run created, so that the one read back is the same.
extern platform::FileIdentity g_staging_identity;

// Open on the staging file while the address file is written; the address
// writer opens and closes it, fetch_address_record only reads through it.
extern platform::BinaryFile* g_staging_read;

// Copies everything from address_start to the end of the input file into a
// new staging file, after checking the drive has room for it. The staging
// file is created, never opened: when anything already has its name (the
// caller has just deleted it, so another program or a planted link put it
// there), no copy is made. Answers 1 after a complete copy, 0 when no copy
// was made; a copy that fails part way deletes the staging file and
// answers 0.
std::int16_t stage_address_records(const char* input_name, std::int32_t address_start,
                                   const char* staging_name);

// 1 when the drive named by the path has more than needed bytes free.
std::int16_t has_free_space(const char* path, std::int64_t needed);

// 1 with the free bytes of the drive named by the path, or 0 with free_bytes
// 0 when the drive is invalid.
std::int16_t drive_free_bytes(const char* path, std::uint64_t* free_bytes);

// The drive a path names: 1 to 26 for a single letter A to Z before its
// first colon (blanks and case aside), else 0, the current drive.
int drive_number_of(const char* path);

// Fills g_current_address from record index of the staging file and answers
// 1, or answers 0 with the defaults (0, ".", 0, ".", ".") when that record
// cannot be read whole. had_read_error(g_staging_read) tells a failed read
// from the end of the staging file.
std::int16_t fetch_address_record(std::int16_t index);

}  // namespace v2to3::reader
