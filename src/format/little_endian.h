#pragma once

// Little-endian encoding of the integers and reals of the street files.
//
// Every record of the old and the new street files is little-endian two's
// complement, whatever the host. Records are decoded and encoded field by
// field through these helpers, byte by byte with shifts, so no record layout
// ever depends on struct packing or on the host's byte order.

#include <bit>
#include <cstdint>

namespace v2to3::format {

inline std::uint16_t read_le16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::int16_t read_le16s(const unsigned char* p) {
  return static_cast<std::int16_t>(read_le16(p));
}

inline std::uint32_t read_le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline std::int32_t read_le32s(const unsigned char* p) {
  return static_cast<std::int32_t>(read_le32(p));
}

inline void write_le16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void write_le16s(unsigned char* p, std::int16_t v) {
  write_le16(p, static_cast<std::uint16_t>(v));
}

inline void write_le32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) {
    p[i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

inline void write_le32s(unsigned char* p, std::int32_t v) {
  write_le32(p, static_cast<std::uint32_t>(v));
}

// Reals are IEEE 754 doubles; their 8 bytes travel unchanged, so a negative
// zero or a NaN payload comes back bit for bit.
inline void write_le64(unsigned char* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) {
    p[i] = static_cast<unsigned char>(v >> (8 * i));
  }
}

inline std::uint64_t read_le64(const unsigned char* p) {
  return static_cast<std::uint64_t>(read_le32(p)) |
         (static_cast<std::uint64_t>(read_le32(p + 4)) << 32);
}

inline void write_le_double(unsigned char* p, double v) {
  write_le64(p, std::bit_cast<std::uint64_t>(v));
}

inline double read_le_double(const unsigned char* p) {
  return std::bit_cast<double>(read_le64(p));
}

}  // namespace v2to3::format
