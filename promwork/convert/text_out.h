// Number text of the conversions: hexadecimal and decimal digits of 32-bit
// values, and a byte counter that refuses to wrap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/channel.h"
#include "common/hex_text.h"
#include "common/kernels/decimal.h"
#include "common/kernels/helpers.h"
#include "common/text.h"

namespace promwork {

/// Eight upper-case hexadecimal digits of a 32-bit value.
inline char* putHex8(char* out, std::uint32_t value) {
  out = tf::putHexPair(out, value >> 24);
  out = tf::putHexPair(out, value >> 16);
  out = tf::putHexPair(out, value >> 8);
  return tf::putHexPair(out, value);
}

/// putDecimal with the value's tf::lowDigitChars worked out before.
inline char* putDecimal(char* out, std::uint32_t value, std::uint64_t lowChars) {
  if (value < 100000000) {
    // The significant digits: the leading zero lanes shifted out, one kept
    // for 0.
    const std::uint64_t digits = lowChars ^ tf::kEveryByte * '0';
    const unsigned zeros = static_cast<unsigned>(std::countr_zero(digits | std::uint64_t{1} << 56)) / 8;
    tf::storeBytes8(out, lowChars >> (8 * zeros));
    return out + 8 - zeros;
  }
  // The one or two digits above the low eight (at most 42), from the pair of
  // `top`, its leading zero skipped.
  const std::uint32_t top = value / 100000000;
  const bool two = top >= 10;
  std::memcpy(out, tf::kDecimalPairs.data() + 2 * top + !two, 2);
  out += 1 + two;
  tf::storeBytes8(out, lowChars);
  return out + 8;
}

/// The decimal digits of a value, most significant first, no padding.
/// Writes ten characters at `out` whatever the value; returns the end of
/// its digits.
inline char* putDecimal(char* out, std::uint32_t value) { return putDecimal(out, value, tf::lowDigitChars(value)); }

/// Adds `n` to a count of input bytes kept in signed 32-bit arithmetic;
/// stops the run when the input holds more bytes than the count can hold.
void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input);

/// The bytes addByteCount still takes: a run of records read at once
/// (getMcsBytes's run limit) stays within them, so that the record that
/// passes the count is read and reported alone.
std::size_t byteCountRoom(std::int32_t count);

}  // namespace promwork
