// Kernels of the text codecs: hex digit pairs in and out, byte sums, bit
// counts and line scanning over whole blocks.
//
// Each kernel has a plain reference form in tf::scalar and a fast form,
// the function of the same name in tf, that gives the same result for every
// input. The fast forms use SSE2 on x86-64 and the reference forms
// elsewhere. They also fall back to the reference forms when the build sets
// PROMTOOLS_PORTABLE (the CMake option of that name) or when the environment
// variable PROMTOOLS_PORTABLE is 1 at the first call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tf {

/// Whether the kernels below run their vector forms in this process.
bool vectorKernelsActive();

/// Decodes `pairs` pairs of hex digits (either case) from `text` into
/// `out`, stopping at the first pair with a character that is not a digit.
/// Returns the number of pairs decoded; out[0, result) holds their bytes and
/// nothing at or after out[result] is written. Reads text[0, 2 * pairs) at
/// most.
std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out);

/// Writes the two hex digits of each of the `n` bytes, high digit first,
/// upper or lower case: 2 * n characters, no terminator.
void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper);

/// Writes each of the `n` bytes as the character a dump shows for it: the
/// byte itself when printable ASCII (0x20 to 0x7E), '.' otherwise; n
/// characters, no terminator.
void showChars(const std::uint8_t* bytes, std::size_t n, char* out);

/// The sum of the bytes.
std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n);

/// The number of 1 bits of the bytes.
std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n);

/// The number of '\n' characters of the text.
std::size_t countNewlines(const char* text, std::size_t n);

/// The position of the first character that is not a hex digit (either
/// case), or n if every character is one.
std::size_t findNonHex(const char* text, std::size_t n);

/// The reference forms: one character or byte at a time.
namespace scalar {

std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out);
void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper);
void showChars(const std::uint8_t* bytes, std::size_t n, char* out);
std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n);
std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n);
std::size_t countNewlines(const char* text, std::size_t n);
std::size_t findNonHex(const char* text, std::size_t n);

}  // namespace scalar

}  // namespace tf
