// Builders of MCS text for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mcs_text {

using Bytes = std::vector<std::uint8_t>;

/// One record line (without its line end) with a correct checksum.
inline std::string record(int type, int offset, const Bytes& data) {
  static const char digits[] = "0123456789ABCDEF";
  Bytes all = {static_cast<std::uint8_t>(data.size()), static_cast<std::uint8_t>(offset >> 8),
               static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(type)};
  all.insert(all.end(), data.begin(), data.end());
  unsigned sum = 0;
  std::string line = ":";
  for (std::uint8_t b : all) {
    sum += b;
    line += digits[b >> 4];
    line += digits[b & 15];
  }
  std::uint8_t checksum = static_cast<std::uint8_t>(-sum);
  line += digits[checksum >> 4];
  line += digits[checksum & 15];
  return line;
}

/// An MCS file holding `data` from `address` on in records of `perRecord`
/// bytes, with extended linear address records as needed and an EOF record.
inline std::string image(const Bytes& data, std::uint32_t address = 0, std::size_t perRecord = 32) {
  std::string text = ":020000020000FC\n";
  std::uint32_t upper = 0;
  for (std::size_t i = 0; i < data.size(); i += perRecord) {
    std::uint32_t at = address + static_cast<std::uint32_t>(i);
    if ((at >> 16) != upper) {
      upper = at >> 16;
      text += record(4, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)}) + "\n";
    }
    std::size_t n = std::min(perRecord, data.size() - i);
    // Keep each record inside its 64 KiB page.
    n = std::min<std::size_t>(n, 0x10000 - (at & 0xFFFF));
    text += record(0, static_cast<int>(at & 0xFFFF),
                   Bytes(data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n))) +
            "\n";
    i -= perRecord - n;
  }
  return text + ":00000001FF\n";
}

/// The record lines, each followed by a line end.
inline std::string lines(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) text += r + "\n";
  return text;
}

/// Deterministic bytes that are not a simple counter.
inline Bytes pseudoRandom(std::size_t n, std::uint32_t seed) {
  Bytes out(n);
  for (std::uint8_t& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 16);
  }
  return out;
}

/// The parts one after another.
inline Bytes join(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

inline std::string asString(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

inline Bytes iota(std::size_t n, unsigned start = 0) {
  Bytes out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(start + i);
  return out;
}

/// Bytes as HEX text, 32 to a line, a line break after each full line only.
inline std::string hexLines(const Bytes& bytes, bool lowerCase = false) {
  const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
    if (i % 32 == 31) text += '\n';
  }
  return text;
}

}  // namespace mcs_text
