#pragma once

// Expected file contents, written out in the tests with this small encoder
// of their own: fields appended one after another, little-endian.

#include <bit>
#include <cstdint>
#include <string>

#include "street_file_builder.h"

struct ExpectedBytes {
  Bytes bytes;

  ExpectedBytes& text(const std::string& value, std::size_t width) {
    append_field(bytes, value, width);
    return *this;
  }
  ExpectedBytes& raw(const std::string& value) {
    bytes.insert(bytes.end(), value.begin(), value.end());
    return *this;
  }
  ExpectedBytes& i16(int value) {
    append_le16(bytes, static_cast<std::uint16_t>(value));
    return *this;
  }
  ExpectedBytes& i32(std::int64_t value) {
    append_le32(bytes, static_cast<std::uint32_t>(value));
    return *this;
  }
  ExpectedBytes& real(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    append_le32(bytes, static_cast<std::uint32_t>(bits));
    append_le32(bytes, static_cast<std::uint32_t>(bits >> 32));
    return *this;
  }
  ExpectedBytes& zeros(std::size_t count) {
    bytes.insert(bytes.end(), count, 0);
    return *this;
  }
};
