// The helpers and constants the kernels share: words of eight bytes worked
// on at once, the bit count of every byte value, and the SSE2 loads, stores,
// compares and lane masks.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/byte_table.h"
#include "common/kernels/level.h"

#ifdef TF_SSE2_KERNELS
#include <emmintrin.h>
#endif
#ifdef TF_CPU_KERNELS
#include <tmmintrin.h>
#endif

// The dispatchers jump to one form or another; keeping the forms out of
// line keeps the dispatchers a test and a jump for short calls.
#if defined(__GNUC__)
#define TF_OUT_OF_LINE [[gnu::noinline]]
#else
#define TF_OUT_OF_LINE
#endif

namespace tf {

// Words of eight bytes.

/// Times a byte: that byte in every byte of a word.
inline constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

/// Eight bytes as a word, the first in the low byte.
inline std::uint64_t loadBytes8(const void* p) {
  std::uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, p, sizeof word);
  } else {
    const auto* bytes = static_cast<const unsigned char*>(p);
    for (int i = 7; i >= 0; --i) word = word << 8 | bytes[i];
  }
  return word;
}

/// The bytes of a word, the least significant first.
template <class Word>
inline void storeBytes(void* p, Word word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &word, sizeof word);
  } else {
    auto* bytes = static_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < sizeof word; ++i) bytes[i] = static_cast<unsigned char>(word >> (8 * i));
  }
}

/// The eight bytes of a word, and the four of a 32-bit word.
inline void storeBytes8(void* p, std::uint64_t word) { storeBytes(p, word); }
inline void storeBytes4(void* p, std::uint32_t word) { storeBytes(p, word); }

/// The number of 1 bits of every byte value.
inline constexpr std::array<std::uint8_t, 256> kByteOnes =
    byteTable<std::uint8_t>([](unsigned b) { return std::popcount(b); });

/// The mask of lanes [0, n) of a 64-lane mask, n up to 64.
inline std::uint64_t lanesBelow(unsigned n) { return n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

/// The set bits of a mask, without the library call that std::popcount is
/// on x86-64 machines without a population count instruction.
inline std::size_t countBits(std::uint32_t bits) {
  if ((bits & (bits - 1)) == 0) return bits != 0;  // most often none or one
  bits = bits - (bits >> 1 & 0x55555555u);
  bits = (bits & 0x33333333u) + (bits >> 2 & 0x33333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0Fu;
  return (bits * 0x01010101u) >> 24;
}

inline std::size_t countBits64(std::uint64_t bits) {
  return countBits(static_cast<std::uint32_t>(bits)) + countBits(static_cast<std::uint32_t>(bits >> 32));
}

#ifdef TF_SSE2_KERNELS
namespace sse2 {

inline __m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
/// Eight bytes to the low half, zeros above.
inline __m128i loadLow(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
/// The low eight bytes.
inline void storeLow(void* p, __m128i v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
inline __m128i splat(int byte) { return _mm_set1_epi8(static_cast<char>(byte)); }

/// The sum of the two 64-bit lanes.
inline std::uint64_t sumLanes(__m128i v) {
#if defined(__x86_64__) || defined(_M_X64)
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_add_epi64(v, _mm_unpackhi_epi64(v, v))));
#else
  alignas(16) std::uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return lanes[0] + lanes[1];
#endif
}

/// 0xFF in each byte with first <= c < first + count (as unsigned bytes),
/// 0 elsewhere. Moving the range to the bottom of the signed bytes lets the
/// signed compare do it.
inline __m128i inRange(__m128i c, int first, int count) {
  return _mm_cmplt_epi8(_mm_sub_epi8(c, splat(first + 0x80)), splat(count - 0x80));
}

/// Sixteen lanes of zeros, sixteen of all ones, sixteen of zeros: the
/// window of 16 lanes at an offset keeps the lanes below.
alignas(16) inline constexpr std::uint8_t kLaneWindow[48] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

/// All ones in the first n (0 to 16) lanes, zeros after them.
inline __m128i leadingLanes(std::size_t n) { return load(kLaneWindow + 32 - n); }

/// All ones in the last n (0 to 16) lanes, zeros before them.
inline __m128i trailingLanes(std::size_t n) { return load(kLaneWindow + n); }

/// The digit values of 16 characters, and 0xFF where a character is a hex
/// digit of either case (values are unspecified elsewhere).
struct HexDigits {
  __m128i values;
  __m128i valid;
};

inline HexDigits hexDigits(__m128i c) {
  const __m128i digit = inRange(c, '0', 10);
  // Setting bit 5 folds 'A'-'F' onto 'a'-'f' and moves no other
  // character into that range.
  const __m128i letter = inRange(_mm_or_si128(c, splat(0x20)), 'a', 6);
  // The low four bits are a digit's value, and one less than ten for a
  // letter ('A' is 0x41, 'a' 0x61).
  const __m128i values = _mm_add_epi8(_mm_and_si128(c, splat(0x0F)), _mm_and_si128(letter, splat(9)));
  return {values, _mm_or_si128(digit, letter)};
}

/// 16-bit lanes of (high digit, low digit) byte pairs to lanes of the byte
/// they make.
inline __m128i joinPairs(__m128i values) {
  // The high digit shifted up by 12 next to the low one at 8 makes the
  // byte the lane's high byte.
  return _mm_srli_epi16(_mm_or_si128(_mm_slli_epi16(values, 12), values), 8);
}

}  // namespace sse2
#endif

}  // namespace tf
