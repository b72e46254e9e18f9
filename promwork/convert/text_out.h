// Number text of the conversions: hexadecimal and decimal digits of 32-bit
// values, and a byte counter that refuses to wrap.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/channel.h"
#include "common/hex_text.h"
#include "common/simd.h"
#include "common/text.h"

namespace promwork {

/// Eight upper-case hexadecimal digits of a 32-bit value.
inline char* putHex8(char* out, std::uint32_t value) {
  out = tf::putHexPair(out, value >> 24);
  out = tf::putHexPair(out, value >> 16);
  out = tf::putHexPair(out, value >> 8);
  return tf::putHexPair(out, value);
}

namespace detail {

inline constexpr std::uint64_t kLanes = 0x0101010101010101u;  // times a byte: that byte in every lane

// The eight decimal digits of a value below 100000000, zeros in front, as
// digit values 0 to 9 in the bytes of a word, the first digit in the low
// byte. Halves, quarters and eighths of the digits are split off in all
// lanes at once with multiplications by reciprocals that are exact over
// the range of each step.
inline std::uint64_t eightDigits(std::uint32_t value) {
  const std::uint64_t halves = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;  // below 10000 each
  const std::uint64_t hundreds = (halves * 10486) >> 20 & 0x0000007F0000007Fu;                   // x / 100
  const std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;                     // below 100 each
  const std::uint64_t tens = (quarters * 103) >> 10 & 0x000F000F000F000Fu;                       // x / 10
  return tens | (quarters - tens * 10) << 8;
}

// Stores the eight bytes of a word as text, the low byte first.
inline void storeChars(char* out, std::uint64_t chars) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &chars, sizeof chars);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(chars >> (8 * i));
  }
}

}  // namespace detail

/// The low eight decimal digits of a value (value % 100000000, zeros in
/// front) as characters in the bytes of a word, the first digit in the low
/// byte.
inline std::uint64_t lowDigitChars(std::uint32_t value) {
  return detail::eightDigits(value % 100000000) + detail::kLanes * '0';
}

/// putDecimal with the value's lowDigitChars worked out before.
inline char* putDecimal(char* out, std::uint32_t value, std::uint64_t lowChars) {
  using detail::kLanes;
  using detail::storeChars;
  if (value < 100000000) {
    // The significant digits: the leading zero lanes shifted out, one kept
    // for 0.
    const std::uint64_t digits = lowChars ^ kLanes * '0';
    const unsigned zeros = static_cast<unsigned>(std::countr_zero(digits | std::uint64_t{1} << 56)) / 8;
    storeChars(out, lowChars >> (8 * zeros));
    return out + 8 - zeros;
  }
  // The one or two digits above the low eight (at most 42), from the pair of
  // `top`, its leading zero skipped.
  const std::uint32_t top = value / 100000000;
  const bool two = top >= 10;
  std::memcpy(out, tf::kDecimalPairs.data() + 2 * top + !two, 2);
  out += 1 + two;
  storeChars(out, lowChars);
  return out + 8;
}

/// The decimal digits of a value, most significant first, no padding.
/// Writes ten characters at `out` whatever the value; returns the end of
/// its digits.
inline char* putDecimal(char* out, std::uint32_t value) { return putDecimal(out, value, lowDigitChars(value)); }

namespace scalar {

/// lowDigitChars of values[0, 4) into chars[0, 4), one value at a time.
inline void lowDigitChars4(const std::uint32_t* values, std::uint64_t* chars) {
  for (int i = 0; i < 4; ++i) chars[i] = lowDigitChars(values[i]);
}

}  // namespace scalar

#ifdef TF_SSE2_KERNELS
namespace detail {

// The low eight digits of the values in the even 32-bit lanes of `v`
// (whatever the odd ones hold), split into their high and low four digits:
// the high four in bits 0-15 of each even lane, the low four in bits 16-31.
// The divisions are multiplications by reciprocals, exact for 32-bit values.
inline __m128i fourDigitHalves(__m128i v) {
  const __m128i top = _mm_srli_epi64(_mm_mul_epu32(v, _mm_set1_epi32(1441151881)), 57);  // v / 100000000
  const __m128i low = _mm_sub_epi32(v, _mm_mul_epu32(top, _mm_set1_epi32(100000000)));
  const __m128i high4 = _mm_srli_epi64(_mm_mul_epu32(low, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i low4 = _mm_sub_epi32(low, _mm_mul_epu32(high4, _mm_set1_epi32(10000)));
  return _mm_or_si128(high4, _mm_slli_epi64(low4, 16));
}

// Each byte below 100 of the 16-bit lanes of `pairs` (the high byte zero) as
// its two digit characters, the tens first.
inline __m128i digitPairChars(__m128i pairs) {
  const __m128i tens = _mm_mulhi_epu16(pairs, _mm_set1_epi16(6554));  // x / 10 below 100
  const __m128i ones = _mm_sub_epi16(pairs, _mm_mullo_epi16(tens, _mm_set1_epi16(10)));
  return _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), _mm_set1_epi8('0'));
}

}  // namespace detail

/// lowDigitChars of values[0, 4) into chars[0, 4), the four at once.
inline void lowDigitChars4(const std::uint32_t* values, std::uint64_t* chars) {
  using detail::digitPairChars;
  using detail::fourDigitHalves;
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
  const __m128i evenLanes = _mm_set_epi32(0, -1, 0, -1);
  // Four-digit halves of the values, in 16-bit lanes in the order of the
  // digits: high and low half of the first value, then of the second, ...
  const __m128i halves = _mm_or_si128(_mm_and_si128(fourDigitHalves(v), evenLanes),
                                      _mm_slli_epi64(fourDigitHalves(_mm_srli_epi64(v, 32)), 32));
  // Each half as two pairs of digits, the pairs in bytes: x / 100, x % 100.
  const __m128i hundreds = _mm_srli_epi16(_mm_mulhi_epu16(halves, _mm_set1_epi16(5243)), 3);  // x / 100 below 10000
  const __m128i pairs =
      _mm_or_si128(hundreds, _mm_slli_epi16(_mm_sub_epi16(halves, _mm_mullo_epi16(hundreds, _mm_set1_epi16(100))), 8));
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chars), digitPairChars(_mm_unpacklo_epi8(pairs, zero)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + 2), digitPairChars(_mm_unpackhi_epi8(pairs, zero)));
}
#else
inline void lowDigitChars4(const std::uint32_t* values, std::uint64_t* chars) { scalar::lowDigitChars4(values, chars); }
#endif

/// Adds `n` to a count of input bytes kept in signed 32-bit arithmetic;
/// stops the run when the input holds more bytes than the count can hold.
void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input);

/// The bytes addByteCount still takes: a run of records read at once
/// (getMcsBytes's run limit) stays within them, so that the record that
/// passes the count is read and reported alone.
std::size_t byteCountRoom(std::int32_t count);

}  // namespace promwork
