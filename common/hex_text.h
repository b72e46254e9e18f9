// Hexadecimal digits from tables: the value of a digit character, the
// digits of byte values, and the character column of dumps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/byte_table.h"

namespace tf {

// Decoding.

/// Value 0-15 of every hex digit character (either case), -1 for any other.
inline constexpr std::array<std::int8_t, 256> kHexValue = byteTable<std::int8_t>([](unsigned c) {
  const unsigned letter = c | 0x20;  // 'A'-'F' to 'a'-'f'; no other character comes there
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  return letter >= 'a' && letter <= 'f' ? static_cast<int>(letter - 'a' + 10) : -1;
});

/// Value of a hex digit character, or -1.
constexpr int hexValue(unsigned char c) { return kHexValue[c]; }

// Encoding.

/// The bytes of a line of HEX text as the tools write it: 32 bytes, 64
/// digits.
inline constexpr std::size_t kHexLineBytes = 32;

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
inline constexpr std::array<char, 256> kShownChar =
    byteTable<char>([](unsigned b) { return b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.'; });

}  // namespace tf
