#pragma once

namespace v2to3::writers {

// Writer of the street-name file (.st3) of the new street file set: the
// St3Header, then one 30-byte record per name of the old table, in table
// order. Each record is the name, its terminator and zeros to the end of
// its 30 bytes, whatever the old record held after the terminator; an old
// record without a terminator gives its first 29 characters. The bytes are
// laid out in format/street_set_v3.h.

// Writes the whole street-name file from the name table; a file error ends
// the run through the fatal report (14 for the open, 16 for the header, 15
// for a record).
void write_name_file();

}  // namespace v2to3::writers
