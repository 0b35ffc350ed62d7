/*
 * Judges an old street file by its header words, its table counts and its parameter block, one
 * independent function for each, with no state kept between calls.
 */
#include "format/street_file_v2_checks.h"

#include <cstring>

#include "text/text_utils.h"

namespace v2to3::format {

namespace {

constexpr std::int16_t kFirstWord = 1;
constexpr std::int16_t kVersionWord = 4;  // "Street File Version 2.0": words 2 and 3 carry nothing

bool is_version_read(const char* word) {
  for (const char* version : kV2Versions) {
    if (std::strcmp(word, version) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

V2HeaderCheck check_v2_header(const char* header_text) {
  V2HeaderCheck check{};
  text::extract_word(header_text, check.first_word, kFirstWord, 0);
  text::extract_word(header_text, check.version_word, kVersionWord, 0);
  // The first word is judged first, so a text wrong in both words gets kNotStreetFile, not
  // kOtherVersion.
  if (std::strcmp(check.first_word, kV2FirstWord) != 0) {
    check.verdict = V2HeaderVerdict::kNotStreetFile;
  } else if (!is_version_read(check.version_word)) {
    check.verdict = V2HeaderVerdict::kOtherVersion;
  } else {
    check.verdict = V2HeaderVerdict::kAccepted;
  }
  return check;
}

bool count_fits_capacity(std::int64_t count, std::size_t capacity) {
  // The sign goes first because the cast would turn -1 into a huge unsigned number. An empty
  // table, last index -1, gives count 0 and fits.
  return count >= 0 && static_cast<std::uint64_t>(count) <= capacity;
}

bool is_complete_parameter_line(const ParameterLine& line) {
  return line.converted == kParameterLineValues;
}

}  // namespace v2to3::format
