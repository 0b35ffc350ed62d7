#pragma once

// Writer of the address file (.st2) of the new street file set: the
// St2Header, then one AddressRecordV3 per staged record, for the indexes 0
// up to the segment last index, ending early at the first record the
// staging file cannot supply. The bytes are laid out in
// format/street_set_v3.h, the left and right ranges and the tags follow
// format/conversion_rules.h.
//
// Records are built in one buffer that is not cleared between records: each
// text is written with its terminator only, so the bytes behind it hold
// what an earlier, longer text left there.

#include "format/street_set_v3.h"

namespace v2to3::writers {

// The record being built; zero at program start and never cleared.
extern unsigned char g_address_record[format::kAddressRecordV3Size];

// How much of the staging file reached the address file.
enum class AddressReadBack {
  kComplete,  // every record the staging file holds, up to the segment count
  kNone,      // the staging file could not be opened or read: the header alone
  kPart,      // a read failed part way: the records before it
};

// Writes the whole address file from the staging file; a file error ends
// the run through the fatal report (codes 11, 12, 13). A staging file that
// cannot be read back is no file error of the new set: the records read
// before it are written and the answer says what is missing.
AddressReadBack write_address_file();

}  // namespace v2to3::writers
