#pragma once

// The whole content as one JSON document, for scripts. Texts are the
// files' bytes with each byte 128-255 as the Latin-1 character of the same
// number, so the document is valid UTF-8 and every byte can be recovered.
// A P1 that is not a finite number, which JSON cannot hold, is null.
//
// The document is written as a stream, one record to a line, through a
// fixed buffer (output_buffer.h); texts that need escaping are escaped by
// nlohmann-json. A tree of the largest file's ten thousand records, or
// stream formatting of each number, would cost several times its
// conversion.

#include <ostream>

#include "inspector/common/street_content.h"

namespace stinfo::report {

// An old file's document has "conversion_changes" (conversion_changes.h).
// With names_by_word each segment has "name": the street name its carried
// word indexes, or null.
void write_json(const common::StreetContent& content, std::ostream& stream,
                bool names_by_word = false);

}  // namespace stinfo::report
