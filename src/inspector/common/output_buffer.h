#pragma once

// Text gathered in a fixed buffer and handed to a stream in pieces of 64
// KiB. The JSON document and the map of the largest file are some ten
// thousand records, each of a dozen short pieces: appended here, with
// numbers written by std::to_chars straight into the buffer, they cost a
// small part of what stream formatting or a string grown to a megabyte
// (and the page faults of it) would.

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string_view>
#include <type_traits>

namespace stinfo::common {

// A number of pixels written to a tenth ("12.3", "-0.5", "7.0").
struct Tenths {
  double value;
};

// The integers written as digits: not a char (a character) nor a bool.
template <typename T>
concept WrittenAsNumber =
    std::is_integral_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>;

class OutputBuffer {
 public:
  explicit OutputBuffer(std::ostream& out) : out_(out) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  // Hands on what is left; the stream's state tells whether all arrived.
  ~OutputBuffer() { flush(); }

  OutputBuffer& operator<<(std::string_view text) {
    if (text.size() > data_.size() - used_) {
      flush();
      if (text.size() > data_.size()) {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        return *this;
      }
    }
    std::memcpy(data_.data() + used_, text.data(), text.size());
    used_ += text.size();
    return *this;
  }
  // A literal: its length is known when compiling, so the copy is a few
  // moves. (Any other const char* goes through std::string_view.)
  template <std::size_t kSize>
  OutputBuffer& operator<<(const char (&text)[kSize]) {
    return *this << std::string_view(text, kSize - 1);
  }
  OutputBuffer& operator<<(char c) {
    room(1);
    data_[used_++] = c;
    return *this;
  }
  template <WrittenAsNumber Integer>
  OutputBuffer& operator<<(Integer value) {
    room(kNumberRoom);
    used_ = static_cast<std::size_t>(
        std::to_chars(data_.data() + used_, data_.data() + data_.size(), value).ptr - data_.data());
    return *this;
  }
  OutputBuffer& operator<<(Tenths number) {
    const long long tenths = std::llround(number.value * 10);
    const unsigned long long magnitude = tenths < 0 ? 0ULL - static_cast<unsigned long long>(tenths)
                                                    : static_cast<unsigned long long>(tenths);
    if (tenths < 0) {
      *this << '-';
    }
    return *this << magnitude / 10 << '.' << static_cast<char>('0' + magnitude % 10);
  }

  void flush() {
    if (used_ > 0) {
      out_.write(data_.data(), static_cast<std::streamsize>(used_));
      used_ = 0;
    }
  }

 private:
  static constexpr std::size_t kNumberRoom = 24;  // the digits and sign of any 64-bit integer

  void room(std::size_t size) {
    if (size > data_.size() - used_) {
      flush();
    }
  }

  std::ostream& out_;
  // Only the used_ bytes are ever read; filling the rest first would cost a
  // pass over 64 KiB for nothing.
  std::array<char, std::size_t{64} * 1024> data_;  // NOLINT(cppcoreguidelines-pro-type-member-init)
  std::size_t used_ = 0;
};

}  // namespace stinfo::common
