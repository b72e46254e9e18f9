// Builders of synthetic BIT files for tests: the preamble, the fields and
// the data, each put together here byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bit_file {

/// The length of the preamble, the preamble and the 00 01 after it.
inline std::string start() { return std::string("\x00\x09\x0F\xF0\x0F\xF0\x0F\xF0\x0F\xF0\x00\x00\x01", 13); }

/// A string field: its key, a 2-byte big-endian length and `value` as it is.
inline std::string field(char key, std::string_view value) {
  std::string out(1, key);
  out += static_cast<char>(value.size() >> 8 & 0xFF);
  out += static_cast<char>(value.size() & 0xFF);
  out += value;
  return out;
}

/// A string field holding `text` and its NUL.
inline std::string text(char key, const std::string& text) { return field(key, text + std::string(1, '\0')); }

/// The data length field: 'e' and a 4-byte big-endian length.
inline std::string dataLength(std::uint32_t n) {
  std::string out = "e";
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(n >> shift & 0xFF);
  return out;
}

/// A whole BIT file around `data`, all four string fields in their usual
/// order and the right data length.
inline std::string file(const std::string& data, const std::string& design = "counter_demo;rev=0x001",
                        const std::string& part = "demo-p40", const std::string& date = "2026/12/17",
                        const std::string& time = "10:11:12") {
  return start() + text('a', design) + text('b', part) + text('c', date) + text('d', time) +
         dataLength(static_cast<std::uint32_t>(data.size())) + data;
}

/// The sync word, the bus-width detection pattern, and both with the bits
/// of each byte reversed.
inline const std::string kSync("\xAA\x99\x55\x66", 4);
inline const std::string kWidth("\x00\x00\x00\xBB\x11\x22\x00\x44", 8);
inline const std::string kSyncReversed("\x55\x99\xAA\x66", 4);
inline const std::string kWidthReversed("\x00\x00\x00\xDD\x88\x44\x00\x22", 8);

}  // namespace bit_file
