#pragma once

// The whole content as one JSON document, for scripts. Texts are the
// files' bytes with each byte 128-255 as the Latin-1 character of the same
// number, so the document is valid UTF-8 and every byte can be recovered.
// A P1 that is not a finite number, which JSON cannot hold, is null.

#include <ostream>

#include <nlohmann/json.hpp>

#include "inspector/street_content.h"

nlohmann::ordered_json json_document(const StreetContent& content);
void write_json(const StreetContent& content, std::ostream& out);
