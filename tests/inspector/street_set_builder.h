#pragma once

// Builds version 3.0 sets byte by byte for the inspector's tests, with the
// tests' own little-endian encoder (ExpectedBytes), so a fixture shares no
// code with the decoders it checks. Every field can be set to a value the
// translator never writes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/expected_bytes.h"

struct V3Segment {
  std::int16_t x1 = 0;
  std::int16_t y1 = 0;
  std::int16_t x2 = 0;
  std::int16_t y2 = 0;
  std::uint16_t carried_word = 0;
  std::uint16_t flags = 0x0301;
};

// Texts are raw field contents: zero-padded to the field's width, cut at it.
struct V3Address {
  std::int32_t left_from = 0;
  std::int32_t left_to = 0;
  std::int32_t right_from = 0;
  std::int32_t right_to = 0;
  std::string left_tag1 = ".";
  std::string right_tag1 = ".";
  std::string left_tag3 = ".";
  std::string right_tag3 = ".";
};

struct V3Set {
  std::string identities[3] = {"STREET FILE1", "STREET FILE2", "STREET FILE3"};
  std::string versions[3] = {"V3.0", "V3.0", "V3.0"};
  std::string title = "Test map";
  std::optional<std::int32_t> segment_last_index;  // default: segments.size() - 1
  double p1 = 1.5;
  std::int16_t bounds[4] = {0, 0, 0, 0};  // min_x, min_y, max_x, max_y
  std::vector<V3Segment> segments;
  std::vector<V3Address> addresses;
  std::optional<std::int32_t> name_last_index;  // default: names.size() - 1
  std::vector<std::string> names;               // raw 30-byte records
};

inline Bytes build_st1(const V3Set& s) {
  ExpectedBytes e;
  e.text(s.identities[0], 25).text(s.versions[0], 10).text(s.title, 85).i32(0);
  e.i32(s.segment_last_index.value_or(static_cast<std::int32_t>(s.segments.size()) - 1));
  e.real(s.p1).zeros(32);
  for (const std::int16_t b : s.bounds) {
    e.i16(b);
  }
  e.zeros(124);
  for (const V3Segment& g : s.segments) {
    e.i16(g.x1).i16(g.y1).i16(g.x2).i16(g.y2).i16(g.carried_word).i16(0).i16(g.flags);
  }
  return e.bytes;
}

inline Bytes build_st2(const V3Set& s) {
  ExpectedBytes e;
  e.text(s.identities[1], 40).text(s.versions[1], 10).zeros(250);
  for (const V3Address& a : s.addresses) {
    e.i32(a.left_from).i32(a.left_to).i32(a.right_from).i32(a.right_to);
    e.text(a.left_tag1, 3).text(a.right_tag1, 3).text(a.left_tag3, 6).text(a.right_tag3, 6);
  }
  return e.bytes;
}

inline Bytes build_st3(const V3Set& s) {
  ExpectedBytes e;
  e.text(s.identities[2], 40).text(s.versions[2], 10);
  e.i32(s.name_last_index.value_or(static_cast<std::int32_t>(s.names.size()) - 1)).zeros(246);
  for (const std::string& name : s.names) {
    e.text(name, 30);
  }
  return e.bytes;
}
