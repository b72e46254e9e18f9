// Hexadecimal digits from tables: the value of a digit character, the
// digits of byte values, and the character column of dumps.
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

/// The two digits of every byte value.
struct HexPairs {
  char text[512];
  explicit constexpr HexPairs(const char (&digits)[17]) : text() {
    for (int b = 0; b < 256; ++b) {
      text[2 * b] = digits[b >> 4];
      text[2 * b + 1] = digits[b & 0xF];
    }
  }
};

inline constexpr HexPairs kHexPairs{"0123456789ABCDEF"};
inline constexpr HexPairs kLowerHexPairs{"0123456789abcdef"};

/// Writes the byte's two upper-case digits at `out`; returns the position after them.
inline char* putHexPair(char* out, unsigned byte) {
  std::memcpy(out, kHexPairs.text + 2 * (byte & 0xFFu), 2);
  return out + 2;
}

/// The same in lower case.
inline char* putLowerHexPair(char* out, unsigned byte) {
  std::memcpy(out, kLowerHexPairs.text + 2 * (byte & 0xFFu), 2);
  return out + 2;
}

/// The character a dump's column shows for each byte: the byte itself when
/// it is printable ASCII, else '.'.
inline constexpr std::array<char, 256> kShownChar = [] {
  std::array<char, 256> shown{};
  for (unsigned b = 0; b < 256; ++b) shown[b] = b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.';
  return shown;
}();

}  // namespace tf
