#include "common/kernels/hex_digits.h"

#include <bit>
#include <cstring>

#include "common/hex_text.h"

namespace tf {

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

// The digit characters of 16 nibbles; `letterGap` is the distance from
// '9' + 1 to the letter for ten.
__m128i nibbleDigits(__m128i nibbles, __m128i letterGap) {
  const __m128i gap = _mm_and_si128(_mm_cmpgt_epi8(nibbles, splat(9)), letterGap);
  return _mm_add_epi8(_mm_add_epi8(nibbles, splat('0')), gap);
}

// The 32 digits of 16 bytes, in the order they are written.
struct DigitBlock {
  __m128i first;
  __m128i second;
};

DigitBlock pairDigits(__m128i b, __m128i letterGap) {
  const __m128i high = nibbleDigits(_mm_and_si128(_mm_srli_epi16(b, 4), splat(0x0F)), letterGap);
  const __m128i low = nibbleDigits(_mm_and_si128(b, splat(0x0F)), letterGap);
  return {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)};
}

}  // namespace
}  // namespace sse2
#endif

// decodeHexPairs.

TF_OUT_OF_LINE std::size_t scalar::decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  for (std::size_t i = 0; i < pairs; ++i) {
    const int high = hexValue(static_cast<unsigned char>(text[2 * i]));
    const int low = hexValue(static_cast<unsigned char>(text[2 * i + 1]));
    if (high < 0 || low < 0) return i;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return pairs;
}

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

TF_OUT_OF_LINE std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  std::size_t done = 0;
  for (; done + 16 <= pairs; done += 16) {
    const HexDigits first = hexDigits(load(text + 2 * done));
    const HexDigits second = hexDigits(load(text + 2 * done + 16));
    if (_mm_movemask_epi8(_mm_and_si128(first.valid, second.valid)) != 0xFFFF) break;
    store(out + done, _mm_packus_epi16(joinPairs(first.values), joinPairs(second.values)));
  }
  // The partial block, or the block with the first bad pair.
  return done == pairs ? done : done + scalar::decodeHexPairs(text + 2 * done, pairs - done, out + done);
}

}  // namespace
}  // namespace sse2
#endif

std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
#ifdef TF_SSE2_KERNELS
  if (vectorRun()) return sse2::decodeHexPairs(text, pairs, out);
#else
  vectorRun();
#endif
  return scalar::decodeHexPairs(text, pairs, out);
}

// decodeHexPairsSum.

TF_OUT_OF_LINE std::size_t scalar::decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t,
                                                     std::uint8_t* out, std::uint64_t& sum) {
  std::uint64_t total = 0;
  std::size_t i = 0;
  for (; i < pairs; ++i) {
    const int high = hexValue(static_cast<unsigned char>(text[2 * i]));
    const int low = hexValue(static_cast<unsigned char>(text[2 * i + 1]));
    if (high < 0 || low < 0) break;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
    total += out[i];
  }
  sum = total;
  return i;
}

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

// Sixteen pairs a step, then eight, then the last 1 to 7 pairs as a step of
// eight whose extra characters count as valid digits of value 0, when the
// text may be read that far. The digits are checked once at the end: text
// with a character that is not a digit goes through the reference form
// again, which finds it.
TF_OUT_OF_LINE std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable,
                                             std::uint8_t* out, std::uint64_t& sum) {
  const std::size_t tail = pairs % 8;
  if (tail != 0 && readable < 2 * (pairs - tail) + 16)
    return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;
  __m128i valid = _mm_cmpeq_epi8(zero, zero);
  std::size_t done = 0;
  for (; done + 16 <= pairs; done += 16) {
    const HexDigits first = hexDigits(load(text + 2 * done));
    const HexDigits second = hexDigits(load(text + 2 * done + 16));
    valid = _mm_and_si128(valid, _mm_and_si128(first.valid, second.valid));
    const __m128i bytes = _mm_packus_epi16(joinPairs(first.values), joinPairs(second.values));
    store(out + done, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  }
  if (pairs - done >= 8) {
    const HexDigits d = hexDigits(load(text + 2 * done));
    valid = _mm_and_si128(valid, d.valid);
    const __m128i bytes = _mm_packus_epi16(joinPairs(d.values), zero);
    storeLow(out + done, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
    done += 8;
  }
  if (tail != 0) {
    // All ones at the characters after the pairs.
    const __m128i after = trailingLanes(16 - 2 * tail);
    const HexDigits d = hexDigits(load(text + 2 * done));
    valid = _mm_and_si128(valid, _mm_or_si128(d.valid, after));
    const __m128i bytes = _mm_packus_epi16(joinPairs(_mm_andnot_si128(after, d.values)), zero);
    storeLow(out + done, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  }
  if (_mm_movemask_epi8(valid) != 0xFFFF) return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  sum = sumLanes(total);
  return pairs;
}

}  // namespace
}  // namespace sse2
#endif

#ifdef TF_CPU_KERNELS
// The same with the byte shuffle of SSSE3: a digit's class and value come
// from 16-entry tables indexed by its two nibbles, and one multiply-add
// joins each pair.
namespace ssse3 {
namespace {

// Bit 0: the low nibble of a digit '0'-'9'; bit 1: of a letter 'A'-'F' or
// 'a'-'f'.
alignas(16) constexpr std::uint8_t kLowClass[16] = {1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0};
// The same bits by the high nibble.
alignas(16) constexpr std::uint8_t kHighClass[16] = {0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// What a letter adds to its low nibble.
alignas(16) constexpr std::uint8_t kLetterValue[16] = {0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};

struct Pairs {
  __m128i bytes;  ///< the byte of each pair in the low half of its 16-bit lane
  __m128i bad;    ///< 0xFF at each character that is not a digit
};

// The pairs of 16 characters; the characters at 0xFF in `after` count as
// digits of value 0.
[[gnu::target("ssse3")]] inline Pairs decodePairs(__m128i c, __m128i after) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i low = _mm_and_si128(c, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(c, 4), nibble);
  const __m128i classes =
      _mm_and_si128(_mm_shuffle_epi8(sse2::load(kLowClass), low), _mm_shuffle_epi8(sse2::load(kHighClass), high));
  const __m128i bad = _mm_andnot_si128(after, _mm_cmpeq_epi8(classes, _mm_setzero_si128()));
  __m128i values = _mm_add_epi8(low, _mm_shuffle_epi8(sse2::load(kLetterValue), high));
  values = _mm_andnot_si128(after, values);
  // The first digit of a pair times 16 plus the second.
  return {_mm_maddubs_epi16(values, _mm_set1_epi16(0x0110)), bad};
}

[[gnu::target("ssse3")]] TF_OUT_OF_LINE std::size_t decodeHexPairsSum(const char* text, std::size_t pairs,
                                                                      std::size_t readable, std::uint8_t* out,
                                                                      std::uint64_t& sum) {
  using sse2::load;
  using sse2::storeLow;
  using sse2::trailingLanes;
  const __m128i zero = _mm_setzero_si128();
  if (pairs > 16 && pairs <= 24 && readable >= 48) {
    // The pairs of a record of 12 to 19 data bytes, most records, in three
    // steps without a loop.
    const Pairs first = decodePairs(load(text), zero);
    const Pairs second = decodePairs(load(text + 16), zero);
    const Pairs third = decodePairs(load(text + 32), trailingLanes(16 - 2 * (pairs - 16)));
    const __m128i low = _mm_packus_epi16(first.bytes, second.bytes);
    const __m128i high = _mm_packus_epi16(third.bytes, zero);
    sse2::store(out, low);
    storeLow(out + 16, high);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(first.bad, second.bad), third.bad)) != 0)
      return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
    sum = sse2::sumLanes(_mm_add_epi64(_mm_sad_epu8(low, zero), _mm_sad_epu8(high, zero)));
    return pairs;
  }
  const std::size_t tail = pairs % 8;
  if (tail != 0 && readable < 2 * (pairs - tail) + 16)
    return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  __m128i total = zero;
  __m128i bad = zero;
  std::size_t done = 0;
  for (; done + 16 <= pairs; done += 16) {
    const Pairs first = decodePairs(load(text + 2 * done), zero);
    const Pairs second = decodePairs(load(text + 2 * done + 16), zero);
    bad = _mm_or_si128(bad, _mm_or_si128(first.bad, second.bad));
    const __m128i bytes = _mm_packus_epi16(first.bytes, second.bytes);
    sse2::store(out + done, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  }
  if (pairs - done >= 8) {
    const Pairs d = decodePairs(load(text + 2 * done), zero);
    bad = _mm_or_si128(bad, d.bad);
    const __m128i bytes = _mm_packus_epi16(d.bytes, zero);
    storeLow(out + done, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
    done += 8;
  }
  if (tail != 0) {
    const Pairs d = decodePairs(load(text + 2 * done), trailingLanes(16 - 2 * tail));
    bad = _mm_or_si128(bad, d.bad);
    const __m128i bytes = _mm_packus_epi16(d.bytes, zero);
    storeLow(out + done, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  }
  if (_mm_movemask_epi8(bad) != 0) return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  sum = sse2::sumLanes(total);
  return pairs;
}

}  // namespace
}  // namespace ssse3
#endif

std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable, std::uint8_t* out,
                              std::uint64_t& sum) {
  switch (kernelRun()) {
#ifdef TF_CPU_KERNELS
    case KernelLevel::Extended: return ssse3::decodeHexPairsSum(text, pairs, readable, out, sum);
#endif
#ifdef TF_SSE2_KERNELS
    case KernelLevel::Sse2: return sse2::decodeHexPairsSum(text, pairs, readable, out, sum);
#endif
    default: return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  }
}

// encodeHexPairs.

TF_OUT_OF_LINE void scalar::encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
  const char* pairs = upper ? kHexPairs.text : kLowerHexPairs.text;
  for (std::size_t i = 0; i < n; ++i) std::memcpy(out + 2 * i, pairs + 2 * bytes[i], 2);
}

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

TF_OUT_OF_LINE void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
  const __m128i letterGap = splat(upper ? 'A' - '9' - 1 : 'a' - '9' - 1);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const DigitBlock digits = pairDigits(load(bytes + i), letterGap);
    store(out + 2 * i, digits.first);
    store(out + 2 * i + 16, digits.second);
  }
  if (i < n) scalar::encodeHexPairs(bytes + i, n - i, out + 2 * i, upper);
}

}  // namespace
}  // namespace sse2
#endif

void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
#ifdef TF_SSE2_KERNELS
  if (vectorRun()) return sse2::encodeHexPairs(bytes, n, out, upper);
#else
  vectorRun();
#endif
  scalar::encodeHexPairs(bytes, n, out, upper);
}

// encodeHexPairsSum.

TF_OUT_OF_LINE std::uint64_t scalar::encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(out + 2 * i, kHexPairs.text + 2 * bytes[i], 2);
    sum += bytes[i];
  }
  return sum;
}

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

// Whole blocks of 16 and one of 8 in registers, the sum through the same
// bytes; only the last 0 to 7 bytes go one at a time.
TF_OUT_OF_LINE std::uint64_t encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out) {
  const __m128i letterGap = splat('A' - '9' - 1);
  __m128i total = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i b = load(bytes + i);
    const DigitBlock digits = pairDigits(b, letterGap);
    store(out + 2 * i, digits.first);
    store(out + 2 * i + 16, digits.second);
    total = _mm_add_epi64(total, _mm_sad_epu8(b, _mm_setzero_si128()));
  }
  if (n - i >= 8) {
    const __m128i b = loadLow(bytes + i);
    store(out + 2 * i, pairDigits(b, letterGap).first);
    total = _mm_add_epi64(total, _mm_sad_epu8(b, _mm_setzero_si128()));
    i += 8;
  }
  return sumLanes(total) + (i < n ? scalar::encodeHexPairsSum(bytes + i, n - i, out + 2 * i) : 0);
}

}  // namespace
}  // namespace sse2
#endif

std::uint64_t encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out) {
#ifdef TF_SSE2_KERNELS
  if (vectorRun()) return sse2::encodeHexPairsSum(bytes, n, out);
#else
  vectorRun();
#endif
  return scalar::encodeHexPairsSum(bytes, n, out);
}

// findNonHex.

TF_OUT_OF_LINE std::size_t scalar::findNonHex(const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (hexValue(static_cast<unsigned char>(text[i])) < 0) return i;
  return n;
}

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

TF_OUT_OF_LINE std::size_t findNonHex(const char* text, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const unsigned bad = ~static_cast<unsigned>(_mm_movemask_epi8(hexDigits(load(text + i)).valid)) & 0xFFFFu;
    if (bad != 0) return i + static_cast<std::size_t>(std::countr_zero(bad));
  }
  return i + scalar::findNonHex(text + i, n - i);
}

}  // namespace
}  // namespace sse2
#endif

std::size_t findNonHex(const char* text, std::size_t n) {
#ifdef TF_SSE2_KERNELS
  if (vectorRun()) return sse2::findNonHex(text, n);
#else
  vectorRun();
#endif
  return scalar::findNonHex(text, n);
}

// hexWord8: the forms are in the header, for the token scan.

bool scalar::hexWord8(const char* text, std::uint32_t& word) {
  std::uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    const int digit = hexValue(static_cast<unsigned char>(text[i]));
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  word = value;
  return true;
}

bool hexWord8(const char* text, std::uint32_t& word) {
#ifdef TF_SSE2_KERNELS
  if (vectorRun()) return sse2::hexWord8(text, word);
#else
  vectorRun();
#endif
  return words::hexWord8(text, word);
}

}  // namespace tf
