#pragma once

// The bytes of one input file as the loaders see them: its size, and
// reads of the ranges they decode. A loader reads what it shows and no
// more, and counts the rest from the size, so the tail of a large file
// costs neither time nor memory.
//
// A file on disk is read through its open descriptor (street_input.h);
// the tests and the fuzzer hand bytes in memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace stinfo::load {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::int64_t size() const = 0;
  // Reads up to count bytes at offset into destination; the number read,
  // short only where the file ends or a read fails.
  virtual std::size_t read(std::int64_t offset, std::size_t count,
                           unsigned char* destination) const = 0;
};

class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::span<const unsigned char> bytes) : bytes_(bytes) {}
  std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  std::size_t read(std::int64_t offset, std::size_t count,
                   unsigned char* destination) const override;

 private:
  std::span<const unsigned char> bytes_;
};

// The first bytes of a source, read as far as a loader asks and kept; a
// loader decodes from here and judges lengths by the whole size.
class ReadPrefix {
 public:
  explicit ReadPrefix(const ByteSource& source) : source_(source), size_(source.size()) {}

  // The file's size; where a read comes back short, the bytes read.
  std::int64_t size() const { return size_; }
  // Reads on to end (at most the size); the bytes then held.
  std::span<const unsigned char> reach(std::int64_t end);
  std::span<const unsigned char> bytes() const { return bytes_; }

 private:
  const ByteSource& source_;
  std::int64_t size_;
  std::vector<unsigned char> bytes_;
  bool stopped_ = false;  // a read came back short
};

}  // namespace stinfo::load
