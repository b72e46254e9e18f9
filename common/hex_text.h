// Upper-case hexadecimal digits of byte values, from a table.
#pragma once

#include <cstring>

namespace tf {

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
