// Kernels of hex digits: pairs of digits to bytes and back (with the sum of
// the bytes for records), the first character that is not a digit, and the
// value of eight digits.
//
// Each kernel is a dispatcher that runs the form kernelLevel() says
// (common/kernels/level.h), with the result of its reference form, one
// character at a time, in tf::scalar (common/kernels/reference.h) for every
// input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/hex_text.h"
#include "common/kernels/helpers.h"

namespace tf {

/// Decodes `pairs` pairs of hex digits (either case) from `text` into
/// `out`, stopping at the first pair with a character that is not a digit.
/// Returns the number of pairs decoded; out[0, result) holds their bytes and
/// nothing at or after out[result] is written. Reads text[0, 2 * pairs) at
/// most.
std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out);

/// decodeHexPairs that also adds up the bytes: `sum` receives the sum of
/// out[0, result). The text may be read up to text[readable) (readable is at
/// least 2 * pairs): with 16 characters to spare after the pairs the fast
/// form takes the last pairs in one step. `out` must have room for pairs + 8
/// bytes; out[result, pairs + 8) may be written.
std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable, std::uint8_t* out,
                              std::uint64_t& sum);

/// Writes the two hex digits of each of the `n` bytes, high digit first,
/// upper or lower case: 2 * n characters, no terminator.
void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper);

/// Writes the two upper-case hex digits of each of the `n` bytes like
/// encodeHexPairs and returns the sum of the bytes: the record writer's data
/// digits and checksum in one pass.
std::uint64_t encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out);

/// The position of the first character that is not a hex digit (either
/// case), or n if every character is one.
std::size_t findNonHex(const char* text, std::size_t n);

/// Whether text[0, 8) are eight hex digits (either case); if so, `word` is
/// their value, the first digit the most significant. Reads text[0, 8).
bool hexWord8(const char* text, std::uint32_t& word);

// The forms of hexWord8 that the token scan of common/charinput.cpp inlines
// into its loop.

namespace words {

/// The high bit of every byte whose value lies in [low, high]; each byte
/// must be below 0x80, so that no byte carries into the next.
constexpr std::uint64_t bytesWithin(std::uint64_t bytes, unsigned low, unsigned high) {
  return (bytes + kEveryByte * (0x80 - low)) & ~(bytes + kEveryByte * (0x7F - high)) & (kEveryByte * 0x80);
}

/// hexWord8 in a 64-bit word, eight characters at once.
inline bool hexWord8(const char* text, std::uint32_t& word) {
  const std::uint64_t chars = loadBytes8(text);
  const std::uint64_t low7 = chars & (kEveryByte * 0x7F);
  const std::uint64_t letters = bytesWithin(low7 | (kEveryByte * 0x20), 'a', 'f');  // either case
  const std::uint64_t valid = (bytesWithin(low7, '0', '9') | letters) & ~chars;
  if (valid != kEveryByte * 0x80) return false;
  // Nibble values, the first digit's in the low byte, then pairs of them
  // into bytes, in bytes 0, 2, 4 and 6, then those bytes side by side.
  std::uint64_t v = (chars & (kEveryByte * 0x0F)) + (letters >> 7) * 9;
  v = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFu;
  // The first digits are the most significant: the byte at 0 to the top of
  // the word, that at 6 to the bottom.
  word = static_cast<std::uint32_t>((v << 24 & 0xFF000000u) | (v & 0xFF0000u) | (v >> 24 & 0xFF00u) | v >> 48);
  return true;
}

}  // namespace words

#ifdef TF_SSE2_KERNELS
namespace sse2 {

/// hexWord8 in one register: the digits of hexDigits, pairs of them into
/// bytes, packed into the low four lanes with the first the most
/// significant.
inline bool hexWord8(const char* text, std::uint32_t& word) {
  const HexDigits d = hexDigits(loadLow(text));
  if ((_mm_movemask_epi8(d.valid) & 0xFF) != 0xFF) return false;
  const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(joinPairs(d.values), d.values)));
  word = first >> 24 | (first >> 8 & 0xFF00u) | (first << 8 & 0xFF0000u) | first << 24;
  return true;
}

}  // namespace sse2
#endif

}  // namespace tf
