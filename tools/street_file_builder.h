#pragma once

// Builds old-layout (version 2.0) street files byte by byte, for the bundled
// sample, benchmark inputs, fuzzing seeds and test fixtures.
//
// It has its own little-endian encoder and shares no code with the
// translator, so a fixture cannot inherit a fault of the code it tests.
// Every field can be set to a value the translator must refuse: counts that
// disagree with the tables, texts without terminators, fields cut short.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

struct V2Segment {
  std::int16_t x1 = 0;
  std::int16_t x2 = 0;
  std::int16_t y1 = 0;
  std::int16_t y2 = 0;
  std::uint16_t carried_word = 0;
  std::uint16_t attributes = 0;
};

// Texts are raw field contents: zero-padded to the field's width, cut at it.
struct V2Address {
  std::int32_t first_address = 0;
  std::string tag1;
  std::int32_t second_address = 0;
  std::string tag2;
  std::string tag3;
};

struct V2StreetFile {
  std::string header = "Street File Version 2.0";  // raw 100-byte block
  std::optional<std::int16_t> segment_last_index;  // default: segments.size() - 1
  std::vector<V2Segment> segments;
  std::optional<std::int16_t> name_last_index;     // default: names.size() - 1
  std::vector<std::string> names;                  // raw 30-byte records
  std::string title = "Sample map\r\n";            // raw 100-byte block
  std::string parameters = "1.5 10 20 3 4 5 6 7";  // raw 100-byte block
  std::vector<V2Address> addresses;
  Bytes address_tail;  // raw bytes after the address records
};

void append_le16(Bytes& out, std::uint16_t value);
void append_le32(Bytes& out, std::uint32_t value);
void append_field(Bytes& out, const std::string& text, std::size_t width);

Bytes encode_v2_segment(const V2Segment& segment);
Bytes encode_v2_address(const V2Address& address);
Bytes build_v2_street_file(const V2StreetFile& file);

// Offsets of the parts of a built file, for cutting it at a chosen place.
struct V2Offsets {
  std::size_t segment_count;
  std::size_t segment_table;
  std::size_t name_count;
  std::size_t name_table;
  std::size_t title_block;
  std::size_t parameter_block;
  std::size_t address_area;
};
V2Offsets v2_offsets(const V2StreetFile& file);

// Writes bytes to a file; false when that fails.
bool write_bytes_to_file(const std::string& path, const Bytes& bytes);
