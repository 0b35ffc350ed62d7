#pragma once

// What an old street file must hold to be read: a header whose first word
// is "Street" and whose fourth is a version read, tables no larger than
// their capacities, and a parameter block of all eight numbers. The
// translator's reader and stinfo's loader both ask these, so that they
// refuse the same files, and the GDAL driver claims an old file by the
// header's; the capacities hold for a set's tables too (the set loader,
// the driver's edits). Each check is pure and allocates nothing; the
// messages are the caller's.

#include <cstddef>
#include <cstdint>

#include "format/parameter_line.h"
#include "format/street_file_v2.h"

namespace v2to3::format {

enum class V2HeaderVerdict {
  kAccepted,
  kNotStreetFile,  // the first word is not "Street"
  kOtherVersion,   // the fourth word is neither "1.0" nor "2.0"
};

// The verdict on a header text (decode_text_block, so at most 99
// characters) and the two words it rests on, each empty when the text has
// fewer words. Case counts, and a word is all of a run of non-whitespace:
// "street", "Streets" and "2.00" are refused.
struct V2HeaderCheck {
  V2HeaderVerdict verdict;
  char first_word[kTextBlockSize];
  char version_word[kTextBlockSize];
};
V2HeaderCheck check_v2_header(const char* header_text);

// Whether a table of count records fits one that holds capacity: 0 to
// capacity. A count field holds a last index, so count is that plus one.
bool count_fits_capacity(std::int64_t count, std::size_t capacity);

// Whether the parameter block gave all eight of its numbers.
bool is_complete_parameter_line(const ParameterLine& line);

}  // namespace v2to3::format
