// Number text of the conversions: hexadecimal and decimal digits of 32-bit
// values, and a byte counter that refuses to wrap.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/channel.h"
#include "common/hex_text.h"

namespace promwork {

/// Eight upper-case hexadecimal digits of a 32-bit value.
inline char* putHex8(char* out, std::uint32_t value) {
  out = tf::putHexPair(out, value >> 24);
  out = tf::putHexPair(out, value >> 16);
  out = tf::putHexPair(out, value >> 8);
  return tf::putHexPair(out, value);
}

/// The decimal digits of a value, most significant first, no padding.
/// Writes ten characters at `out` whatever the value; returns the end of
/// its digits.
char* putDecimal(char* out, std::uint32_t value);

/// Adds `n` to a count of input bytes kept in signed 32-bit arithmetic;
/// stops the run when the input holds more bytes than the count can hold.
void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input);

}  // namespace promwork
