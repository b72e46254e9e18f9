// Number text of the conversions: hexadecimal and decimal digits of 32-bit
// values, and a byte counter that refuses to wrap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/channel.h"
#include "common/hex_text.h"
#include "common/text.h"

namespace promwork {

/// Eight upper-case hexadecimal digits of a 32-bit value.
inline char* putHex8(char* out, std::uint32_t value) {
  out = tf::putHexPair(out, value >> 24);
  out = tf::putHexPair(out, value >> 16);
  out = tf::putHexPair(out, value >> 8);
  return tf::putHexPair(out, value);
}

namespace detail {

inline constexpr std::uint64_t kLanes = 0x0101010101010101u;  // times a byte: that byte in every lane

// The eight decimal digits of a value below 100000000, zeros in front, as
// digit values 0 to 9 in the bytes of a word, the first digit in the low
// byte. Halves, quarters and eighths of the digits are split off in all
// lanes at once with multiplications by reciprocals that are exact over
// the range of each step.
inline std::uint64_t eightDigits(std::uint32_t value) {
  const std::uint64_t halves = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;  // below 10000 each
  const std::uint64_t hundreds = (halves * 10486) >> 20 & 0x0000007F0000007Fu;                   // x / 100
  const std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;                     // below 100 each
  const std::uint64_t tens = (quarters * 103) >> 10 & 0x000F000F000F000Fu;                       // x / 10
  return tens | (quarters - tens * 10) << 8;
}

// Stores the eight bytes of a word as text, the low byte first.
inline void storeChars(char* out, std::uint64_t chars) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &chars, sizeof chars);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(chars >> (8 * i));
  }
}

}  // namespace detail

/// The decimal digits of a value, most significant first, no padding.
/// Writes ten characters at `out` whatever the value; returns the end of
/// its digits.
inline char* putDecimal(char* out, std::uint32_t value) {
  using detail::eightDigits;
  using detail::kLanes;
  using detail::storeChars;
  if (value < 100000000) {
    // The significant digits: the leading zero lanes shifted out, one kept
    // for 0.
    const std::uint64_t digits = eightDigits(value);
    const unsigned zeros = static_cast<unsigned>(std::countr_zero(digits | std::uint64_t{1} << 56)) / 8;
    storeChars(out, (digits + kLanes * '0') >> (8 * zeros));
    return out + 8 - zeros;
  }
  // The one or two digits above the low eight (at most 42), from the pair of
  // `top`, its leading zero skipped.
  const std::uint32_t top = value / 100000000;
  const bool two = top >= 10;
  std::memcpy(out, tf::kDecimalPairs.data() + 2 * top + !two, 2);
  out += 1 + two;
  storeChars(out, eightDigits(value % 100000000) + kLanes * '0');
  return out + 8;
}

/// Adds `n` to a count of input bytes kept in signed 32-bit arithmetic;
/// stops the run when the input holds more bytes than the count can hold.
void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input);

}  // namespace promwork
