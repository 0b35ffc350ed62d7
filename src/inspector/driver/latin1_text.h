#pragma once

// GDAL hands texts in UTF-8; the street files hold Latin-1 bytes. Each
// character U+0000 to U+00FF becomes its byte; any other character, or
// bytes that are not UTF-8, is refused rather than replaced.

#include <optional>
#include <string>

// The Latin-1 bytes of utf8, or none with why set.
std::optional<std::string> utf8_to_latin1(const std::string& utf8, std::string& why);
