// Text output of the conversions: a block buffer in front of the output
// channel, digit tables, and a byte counter that refuses to wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/channel.h"

namespace promwork {

/// Collects formatted text and hands it to the channel in large blocks.
/// What it holds is written when it goes away, also when the run stops
/// with an error, so the output file keeps everything formatted so far.
class TextOut {
 public:
  explicit TextOut(tf::Channel& output) : output_(output) {}
  ~TextOut() { flush(); }
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  /// Room for at least `n` (at most kSize) more characters; write them at the
  /// pointer returned and hand the end back with commit().
  char* reserve(std::size_t n) {
    if (kSize - used_ < n) flush();
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }

  void append(const char* text, std::size_t n) {
    if (n > kSize) {
      flush();
      output_.write(text, n);
      return;
    }
    std::memcpy(reserve(n), text, n);
    used_ += n;
  }
  void append(const char* text) { append(text, std::strlen(text)); }

  void flush() {
    if (used_ > 0) output_.write(buffer_, used_);
    used_ = 0;
  }

  static constexpr std::size_t kSize = 128 * 1024;

 private:
  tf::Channel& output_;
  std::size_t used_ = 0;
  char buffer_[kSize];
};

/// Upper- and lower-case hexadecimal digits.
inline constexpr char kUpperHex[] = "0123456789ABCDEF";
inline constexpr char kLowerHex[] = "0123456789abcdef";

/// Two hexadecimal digits of a byte.
inline char* putHex2(char* out, unsigned byte, const char* digits) {
  out[0] = digits[(byte >> 4) & 0xF];
  out[1] = digits[byte & 0xF];
  return out + 2;
}

/// Eight upper-case hexadecimal digits of a 32-bit value.
inline char* putHex8(char* out, std::uint32_t value) {
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = kUpperHex[(value >> shift) & 0xF];
  return out;
}

/// The decimal digits of a value, most significant first, no padding.
char* putDecimal(char* out, std::uint32_t value);

/// Adds `n` to a count of input bytes kept in signed 32-bit arithmetic;
/// stops the run when the input holds more bytes than the count can hold.
void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input);

}  // namespace promwork
