// Kernels of the text codecs: hex digit pairs in and out, byte sums, bit
// counts and line scanning over whole blocks.
//
// Each kernel has a plain reference form in tf::scalar and a fast form,
// the function of the same name in tf, that gives the same result for every
// input. The fast forms use SSE2 on x86-64 and the reference forms
// elsewhere; a few have a further form for an instruction set extension
// (SSSE3, POPCNT) that runs where the processor has it. They fall back to
// the reference forms when the build sets PROMTOOLS_PORTABLE (the CMake
// option of that name) or when the environment variable PROMTOOLS_PORTABLE
// is 1 at start-up; PROMTOOLS_BASELINE=1 keeps to the SSE2 forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tf {

/// Whether the kernels below run their vector forms in this process.
bool vectorKernelsActive();

/// Whether forms for instructions beyond SSE2 may run, where the processor
/// has them (asked at run time): the vector forms run and the environment
/// does not set PROMTOOLS_BASELINE=1. Safe to call from static initializers.
bool extensionKernelsAllowed();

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
std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable, std::uint8_t* out,
                              std::uint64_t& sum);
void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper);
void showChars(const std::uint8_t* bytes, std::size_t n, char* out);
std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n);
std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n);
std::size_t countNewlines(const char* text, std::size_t n);
std::size_t findNonHex(const char* text, std::size_t n);

}  // namespace scalar

// Encoding with the sum: the record writer's data digits and checksum in
// one pass.

/// Writes the two upper-case hex digits of each of the `n` bytes like
/// encodeHexPairs and returns the sum of the bytes.
std::uint64_t encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out);

namespace scalar {

std::uint64_t encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out);

}  // namespace scalar

}  // namespace tf
