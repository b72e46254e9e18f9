// Kernels over bytes: their sum, their 1 bits, the line feeds of a text,
// the characters a dump shows, bit reversal and rotation in every byte, and
// the draws of a linear congruential generator.
//
// Each kernel is a dispatcher that runs the form kernelLevel() says
// (common/kernels/level.h), with the result of its reference form, one byte
// at a time, in tf::scalar (common/kernels/reference.h) for every input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tf {

/// The sum of the bytes.
std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n);

/// The number of 1 bits of the bytes.
std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n);

/// The number of '\n' characters of the text.
std::size_t countNewlines(const char* text, std::size_t n);

/// Writes each of the `n` bytes as the character a dump shows for it: the
/// byte itself when printable ASCII (0x20 to 0x7E), '.' otherwise; n
/// characters, no terminator.
void showChars(const std::uint8_t* bytes, std::size_t n, char* out);

/// The byte with its bit order reversed (bit 0 <-> bit 7, ...).
constexpr std::uint8_t reverseBits(std::uint8_t byte) {
  unsigned b = byte;
  b = (b & 0xF0u) >> 4 | (b & 0x0Fu) << 4;
  b = (b & 0xCCu) >> 2 | (b & 0x33u) << 2;
  b = (b & 0xAAu) >> 1 | (b & 0x55u) << 1;
  return static_cast<std::uint8_t>(b);
}

/// The byte rotated left by `bits` (0 to 7) within itself.
constexpr std::uint8_t rotateLeft(std::uint8_t byte, int bits) {
  const unsigned n = static_cast<unsigned>(bits) & 7u;
  return static_cast<std::uint8_t>((byte << n | byte >> (8u - n)) & 0xFFu);
}

/// reverseBits and rotateLeft over bytes[0, n), in place.
void reverseBitsOf(std::uint8_t* bytes, std::size_t n);
void rotateLeftOf(std::uint8_t* bytes, std::size_t n, int bits);

/// `n` draws of the generator state = state * multiplier + increment (32
/// bits), each the byte of bits 16 to 23 of the new state. `state` is left
/// after the last draw.
void drawLcgBytes(std::uint32_t& state, std::uint32_t multiplier, std::uint32_t increment, std::uint8_t* out,
                  std::size_t n);

}  // namespace tf
