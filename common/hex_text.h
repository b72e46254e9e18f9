// Hexadecimal digits from tables: the value of a digit character, and the
// upper-case digits of byte values.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace tf {

// Decoding.

/// Value 0-15 of every hex digit character (either case), -1 for any other.
inline constexpr std::array<std::int8_t, 256> kHexValue = [] {
  std::array<std::int8_t, 256> value{};
  for (int c = 0; c < 256; ++c) value[c] = -1;
  for (int d = 0; d < 10; ++d) value['0' + d] = static_cast<std::int8_t>(d);
  for (int d = 0; d < 6; ++d) {
    value['A' + d] = static_cast<std::int8_t>(10 + d);
    value['a' + d] = static_cast<std::int8_t>(10 + d);
  }
  return value;
}();

/// Value of a hex digit character, or -1.
constexpr int hexValue(unsigned char c) { return kHexValue[c]; }

// Encoding.

/// The two upper-case digits of every byte value.
struct HexPairs {
  char text[512];
  constexpr HexPairs() : text() {
    constexpr char digits[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      text[2 * b] = digits[b >> 4];
      text[2 * b + 1] = digits[b & 0xF];
    }
  }
};

inline constexpr HexPairs kHexPairs{};

/// Writes the byte's two digits at `out`; returns the position after them.
inline char* putHexPair(char* out, unsigned byte) {
  std::memcpy(out, kHexPairs.text + 2 * (byte & 0xFFu), 2);
  return out + 2;
}

}  // namespace tf
