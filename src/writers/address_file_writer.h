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

// The record being built; zero at program start and never cleared.
extern unsigned char g_address_record[kAddressRecordV3Size];

// Writes the whole address file from the staging file; a file error ends
// the run through the fatal report (codes 11, 12, 13).
void write_address_file();
