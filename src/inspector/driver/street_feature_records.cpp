/*
 * Turns one feature of a GIS layer into a draft segment or name of a set, checking each value on
 * the way. The field readers throw Refused at the first value they cannot take, and the two
 * converters at the end catch it and hand its text back in the answer. The index is read first, so
 * a refusal of a later field still carries the record's place. A refused segment may already be
 * partly filled, so its contents count only when the answer holds no refusal.
 */
#include <ogr_geometry.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "format/street_file_v2.h"
#include "format/street_file_v2_checks.h"
#include "inspector/common/display_text.h"
#include "inspector/driver/ogr_streetfile.h"

namespace stinfo::driver {

namespace {

// At least four upper-case hexadecimal digits, as U+ numbers are written.
std::string hex_digits(unsigned code) {
  std::string digits;
  // Runs until the code is used up and four digits are written: 0x100 gives "0100" and 0x1F600
  // gives "1F600".
  for (; code != 0 || digits.size() < 4; code >>= 4) {
    digits.insert(digits.begin(), "0123456789ABCDEF"[code & 0xFu]);
  }
  return digits;
}

// A refusal thrown from the field readers and caught by the converters.
struct Refused {
  std::string text;
};

// The shortest decimal that reads back as the value.
std::string value_text(double value) {
  char text[40];
  // to_chars writes no terminator, so the string is built from the range up to the end it returns.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A null field, and a text of blanks only (a CSV's empty cell), hold no
// value.
bool has_value(OGRFeature& feature, int field) {
  // GetFieldIndex gives -1 for a name the layer lacks, so the sign is tested before the index is
  // used.
  if (field < 0 || !feature.IsFieldSetAndNotNull(field)) {
    return false;
  }
  const char* text = feature.GetFieldAsString(field);
  return text[std::strspn(text, " ")] != '\0';
}

// A whole number in lowest..highest, none when the field is missing or
// null; refused when needed and none.
std::optional<std::int64_t> integer_field(OGRFeature& feature, const char* name,
                                          std::int64_t lowest, std::int64_t highest, bool needed) {
  const int field = feature.GetFieldIndex(name);
  if (!has_value(feature, field)) {
    if (needed) {
      // Reads "no field kind, which has no default" for a missing field, and "kind is null, which
      // has no default" for a null or blank one.
      throw Refused{std::string(field < 0 ? "no field " : "") + name +
                    (field < 0 ? "" : " is null") + ", which has no default"};
    }
    return std::nullopt;
  }
  const OGRFieldType type = feature.GetFieldDefnRef(field)->GetType();
  const auto outside = [&](const std::string& value) {
    return Refused{std::string(name) + " " + value + " is not a whole number in " +
                   std::to_string(lowest) + ".." + std::to_string(highest)};
  };
  std::int64_t value = 0;
  if (type == OFTInteger || type == OFTInteger64) {
    value = feature.GetFieldAsInteger64(field);
  } else if (type == OFTReal) {
    // NaN differs from its own floor and is refused by the first test; an infinity equals its
    // floor and is caught by the bounds. The cast below therefore sees only values in range.
    const double real = feature.GetFieldAsDouble(field);
    // Inside the range every whole double is exact in 64 bits.
    if (real != std::floor(real) || real < static_cast<double>(lowest) ||
        real > static_cast<double>(highest)) {
      throw outside(value_text(real));
    }
    value = static_cast<std::int64_t>(real);
  } else {
    // A text: decimal digits with an optional sign, nothing else.
    const std::string text = feature.GetFieldAsString(field);
    // from_chars takes no leading plus, so the sign is stepped over here and applied after the
    // digits are read.
    const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const char* digits = text.c_str() + sign;
    const char* end = text.c_str() + text.size();
    const auto [at, error] = std::from_chars(digits, end, value);
    // The digit test refuses "+-5", which from_chars would read as -5 once the plus is skipped. A
    // lone "-" leaves nothing to parse, so at equals end, and digits != end refuses it.
    const bool decimal = at == end && digits != end &&
                         std::all_of(digits, end, [](char c) { return c >= '0' && c <= '9'; });
    if (!decimal) {
      throw Refused{std::string(name) + " \"" + text +
                    "\" is not a whole number (decimal digits with an optional sign)"};
    }
    // On overflow from_chars still consumes all the digits but leaves value at 0, so without this
    // test a huge number would pass as 0.
    if (error == std::errc::result_out_of_range) {
      throw outside(text);
    }
    value = text[0] == '-' ? -value : value;
  }
  if (value < lowest || value > highest) {
    throw outside(std::to_string(value));
  }
  return value;
}

// Latin-1 of at most width bytes; empty when missing or null.
std::string text_field(OGRFeature& feature, const char* name, std::size_t width) {
  const int field = feature.GetFieldIndex(name);
  if (field < 0 || !feature.IsFieldSetAndNotNull(field)) {
    return {};
  }
  const std::string utf8 = feature.GetFieldAsString(field);
  std::string why;
  // Converted before it is measured, because the width counts stored bytes: an e with an acute
  // accent is two bytes in UTF-8 and one in Latin-1.
  const std::optional<std::string> latin1 = utf8_to_latin1(utf8, why);
  if (!latin1) {
    throw Refused{std::string(name) + " \"" + utf8 + "\" holds " + why};
  }
  if (latin1->size() > width) {
    throw Refused{std::string(name) + " \"" + utf8 + "\" has " + std::to_string(latin1->size()) +
                  " bytes, more than its " + std::to_string(width)};
  }
  return *latin1;
}

// Takes 1204.0 as 1204 and refuses 1204.5, 32768 and NaN; the cast is reached only by a value that
// fits 16 bits.
std::int16_t coordinate(double value, const char* name) {
  if (!std::isfinite(value) || value != std::floor(value) || value < -32768 || value > 32767) {
    throw Refused{std::string(name) + " " + value_text(value) +
                  " is not a whole number of map units in -32768..32767: a set is written "
                  "only from layers in map units (edit a copy kept in map units: "
                  "coordinates transformed away and back are not whole)"};
  }
  return static_cast<std::int16_t>(value);
}

void read_geometry(OGRFeature& feature, v2to3::format::SegmentRecordV3& record) {
  const OGRGeometry* geometry = feature.GetGeometryRef();
  // The exact type is compared, so a line with z has another type and is refused even with two
  // points, rather than losing its heights.
  const bool line = geometry != nullptr && geometry->getGeometryType() == wkbLineString;
  const auto* points = line ? geometry->toLineString() : nullptr;
  if (points == nullptr || points->getNumPoints() != 2) {
    const std::string what =
        geometry == nullptr
            ? "no geometry"
            : std::string(geometry->getGeometryName()) +
                  (line ? " of " + std::to_string(points->getNumPoints()) + " points"
                        : std::string(geometry->Is3D() != 0 ? " with z" : ""));
    throw Refused{"the geometry is " + what + ", not a line of exactly two points in x and y"};
  }
  record.x1 = coordinate(points->getX(0), "x1");
  record.y1 = coordinate(points->getY(0), "y1");
  record.x2 = coordinate(points->getX(1), "x2");
  record.y2 = coordinate(points->getY(1), "y2");
}

// Gives no record when all four numbers are missing, and throws when only some are given. The
// numbers are read before the tags because a tag is acceptable only beside them.
std::optional<v2to3::format::AddressRecordV3> read_address(OGRFeature& feature) {
  const char* numbers[] = {"left_from", "left_to", "right_from", "right_to"};
  std::optional<std::int64_t> values[4];
  bool any = false;
  for (std::size_t n = 0; n < 4; ++n) {
    values[n] = integer_field(feature, numbers[n], std::numeric_limits<std::int32_t>::min(),
                              std::numeric_limits<std::int32_t>::max(), false);
    any = any || values[n].has_value();
  }
  const char* tags[] = {"left_tag1", "right_tag1", "left_tag3", "right_tag3"};
  // One byte of each tag field is kept for the terminator, which is what lets the strcpy calls
  // below fit.
  const std::size_t widths[] = {v2to3::format::kV3Tag1Size - 1, v2to3::format::kV3Tag1Size - 1,
                                v2to3::format::kV3Tag3Size - 1, v2to3::format::kV3Tag3Size - 1};
  std::string texts[4];
  for (std::size_t t = 0; t < 4; ++t) {
    texts[t] = text_field(feature, tags[t], widths[t]);
    if (!any && !texts[t].empty()) {
      throw Refused{std::string(tags[t]) + " \"" + texts[t] +
                    "\" is given without the address numbers"};
    }
    // The "." is put in only after the test above, or an absent tag would look like one given
    // without numbers.
    if (texts[t].empty()) {
      texts[t].push_back('.');
    }
  }
  if (!any) {
    return std::nullopt;
  }
  for (std::size_t n = 0; n < 4; ++n) {
    // With left_from 100 and the rest null, left_to is the one named, being the first gap in the
    // order of the array.
    if (!values[n]) {
      throw Refused{std::string(numbers[n]) +
                    " is missing, which has no default when another address number is given"};
    }
  }
  v2to3::format::AddressRecordV3 a{};
  a.left_from = static_cast<std::int32_t>(*values[0]);
  a.left_to = static_cast<std::int32_t>(*values[1]);
  a.right_from = static_cast<std::int32_t>(*values[2]);
  a.right_to = static_cast<std::int32_t>(*values[3]);
  std::strcpy(a.left_tag1, texts[0].c_str());
  std::strcpy(a.right_tag1, texts[1].c_str());
  std::strcpy(a.left_tag3, texts[2].c_str());
  std::strcpy(a.right_tag3, texts[3].c_str());
  return a;
}

// The index field of a table of at most capacity records: the table that
// holds record index holds index + 1.
std::int64_t capped_index(OGRFeature& feature, const char* name, std::size_t capacity,
                          const char* records) {
  // Dereferenced without a test because a needed field throws instead of coming back empty.
  const std::int64_t index =
      *integer_field(feature, name, 0, std::numeric_limits<std::int32_t>::max(), true);
  // The sum is made in 64 bits, so the largest index allowed above, 2147483647, does not overflow.
  if (!v2to3::format::count_fits_capacity(index + 1, capacity)) {
    throw Refused{std::string(name) + " " + std::to_string(index) + ": a set holds at most " +
                  std::to_string(capacity) + " " + records};
  }
  return index;
}

}  // namespace

// When the index itself is refused, it stays at -1 in the answer.
RecordOrRefusal segment_from_feature(OGRFeature& feature, DraftSegment& segment) {
  RecordOrRefusal answer;
  try {
    answer.index = capped_index(feature, "segment", v2to3::format::kSegmentCapacity, "segments");
    read_geometry(feature, segment.record);
    const auto kind = *integer_field(feature, "kind", 0, 0xFFFF, true);
    if (kind != 1 && kind != 3 && kind != 11 && kind != 12) {
      throw Refused{"kind " + std::to_string(kind) +
                    " is not 1, 3, 11 or 12, the kinds a translation gives"};
    }
    // The limit of 15 keeps subkind within the four bits it gets in flags.
    const auto subkind = integer_field(feature, "subkind", 0, 15, false).value_or(0);
    segment.record.carried_word = static_cast<std::uint16_t>(
        integer_field(feature, "carried_wd", 0, 0xFFFF, false).value_or(0));
    // Kind takes the low four bits, subkind the next four, and bits 8 and 9 are set in every
    // record: kind 11 with subkind 2 gives 0x032B.
    segment.record.flags = static_cast<std::uint16_t>(kind | (subkind << 4) | 0x0300);
    segment.address = read_address(feature);
  } catch (const Refused& refused) {
    answer.refusal = refused.text;
  }
  return answer;
}

// The name is assigned only after its text has passed, so a refusal leaves the draft's name as it
// was.
RecordOrRefusal name_from_feature(OGRFeature& feature, DraftName& name) {
  RecordOrRefusal answer;
  try {
    answer.index = capped_index(feature, "name_index", v2to3::format::kNameCapacity, "names");
    name.name = text_field(feature, "name", v2to3::format::kNameRecordSize - 1);
  } catch (const Refused& refused) {
    answer.refusal = refused.text;
  }
  return answer;
}

// Sets why only when it returns nothing. Each step moves on by the length of the decoded
// character, and a length of 0 must return, or the loop would never advance.
std::optional<std::string> utf8_to_latin1(const std::string& utf8, std::string& why) {
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    const std::size_t length = common::decode_utf8(std::string_view(utf8).substr(i), code);
    if (length == 0) {
      why = "bytes that are not UTF-8";
      return std::nullopt;
    }
    if (code > 0xFF) {
      why = "the character U+" + hex_digits(code) + ", outside Latin-1";
      return std::nullopt;
    }
    // The code is at most 0xFF here and so is its own Latin-1 byte: C3 A9 decodes to U+00E9 and is
    // stored as E9.
    latin1 += static_cast<char>(code);
    i += length;
  }
  return latin1;
}

}  // namespace stinfo::driver
