// CRC-32 with the IEEE polynomial (reflected 0xEDB88320, the register
// starting and ending inverted) and byte sums: the figures a device
// programmer shows for an image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace promwork {

/// The CRC-32 of `crc`'s bytes followed by `n` more at `bytes`; 0 is the
/// CRC of nothing. crc32Update(0, "123456789", 9) is 0xCBF43926.
std::uint32_t crc32Update(std::uint32_t crc, const std::uint8_t* bytes, std::size_t n);

/// The CRC-32 of `crc`'s bytes followed by `n` bytes 0xFF, in O(log n).
std::uint32_t crc32FillFF(std::uint32_t crc, std::uint64_t n);

/// Running sums over a sequence of bytes: the byte sum (the 8-, 16- and
/// 32-bit sums are it modulo 2^8, 2^16 and 2^32), the CRC-32 and the length.
struct ByteSums {
  std::uint64_t sum = 0;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;

  void add(const std::uint8_t* bytes, std::size_t n);
  /// `n` erased bytes (0xFF).
  void fillFF(std::uint64_t n);

  std::uint32_t sum8() const { return static_cast<std::uint32_t>(sum & 0xFFu); }
  std::uint32_t sum16() const { return static_cast<std::uint32_t>(sum & 0xFFFFu); }
  std::uint32_t sum32() const { return static_cast<std::uint32_t>(sum); }
};

}  // namespace promwork
