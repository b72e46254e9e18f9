// The forms of the hex digit kernels: the reference forms, the SSE2 forms
// with the SSSE3 form of decodeHexPairsSum beside the SSE2 form it shares
// its steps with, and last the dispatchers that choose among them.
#include "common/kernels/hex_digits.h"

#include <bit>
#include <cstring>

#include "common/hex_text.h"
#include "common/kernels/reference.h"

namespace tf {

TF_OUT_OF_LINE std::size_t scalar::decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  for (std::size_t i = 0; i < pairs; ++i) {
    const int high = hexValue(static_cast<unsigned char>(text[2 * i]));
    const int low = hexValue(static_cast<unsigned char>(text[2 * i + 1]));
    if (high < 0 || low < 0) return i;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return pairs;
}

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

TF_OUT_OF_LINE void scalar::encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
  const char* pairs = upper ? kHexPairs.text : kLowerHexPairs.text;
  for (std::size_t i = 0; i < n; ++i) std::memcpy(out + 2 * i, pairs + 2 * bytes[i], 2);
}

TF_OUT_OF_LINE std::uint64_t scalar::encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(out + 2 * i, kHexPairs.text + 2 * bytes[i], 2);
    sum += bytes[i];
  }
  return sum;
}

TF_OUT_OF_LINE std::size_t scalar::findNonHex(const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (hexValue(static_cast<unsigned char>(text[i])) < 0) return i;
  return n;
}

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

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

// The pairs of digits of 16 characters: the byte of each pair in the low
// half of its 16-bit lane, and 0xFF at each character that is a digit.
struct Pairs {
  __m128i bytes;
  __m128i digits;
};

// The pairs of 16 characters; the characters at 0xFF in `after` count as
// digits of value 0.
inline Pairs hexPairs(__m128i chars, __m128i after) {
  const HexDigits d = hexDigits(chars);
  return {joinPairs(_mm_andnot_si128(after, d.values)), _mm_or_si128(d.valid, after)};
}

// decodeHexPairsSum with the pairs of 16 characters from `pairsOf` (as
// hexPairs gives them): sixteen pairs a step, then eight, then the last 1 to
// 7 pairs as a step of eight whose extra characters count as digits of value
// 0, when the text may be read that far. The digits are checked once at the
// end: text with a character that is not a digit goes through the reference
// form again, which finds it.
template <Pairs (*pairsOf)(__m128i, __m128i)>
[[gnu::always_inline]] inline std::size_t decodePairsSum(const char* text, std::size_t pairs, std::size_t readable,
                                                         std::uint8_t* out, std::uint64_t& sum) {
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;
  __m128i digits = _mm_cmpeq_epi8(zero, zero);
  // Sixteen pairs at text[2 * at], their bytes at out[at].
  const auto sixteen = [&](std::size_t at) __attribute__((always_inline)) {
    const Pairs first = pairsOf(load(text + 2 * at), zero);
    const Pairs second = pairsOf(load(text + 2 * at + 16), zero);
    digits = _mm_and_si128(digits, _mm_and_si128(first.digits, second.digits));
    const __m128i bytes = _mm_packus_epi16(first.bytes, second.bytes);
    store(out + at, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  };
  // Eight pairs the same way (the sum from the 16-bit lanes, whose high
  // bytes are 0); the characters at 0xFF in `after` are past the last pair.
  const auto eight = [&](std::size_t at, __m128i after) __attribute__((always_inline)) {
    const Pairs p = pairsOf(load(text + 2 * at), after);
    digits = _mm_and_si128(digits, p.digits);
    storeLow(out + at, _mm_packus_epi16(p.bytes, p.bytes));
    total = _mm_add_epi64(total, _mm_sad_epu8(p.bytes, zero));
  };
  // The sum, or the reference form where a character is not a digit.
  const auto finish = [&]() __attribute__((always_inline)) {
    if (_mm_movemask_epi8(digits) != 0xFFFF) return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
    sum = sumLanes(total);
    return pairs;
  };
  if (pairs > 16 && pairs <= 24 && readable >= 48) [[likely]] {
    // The pairs of a record of 12 to 19 data bytes, most records, in two
    // steps without a loop.
    sixteen(0);
    eight(16, trailingLanes(48 - 2 * pairs));
    return finish();
  }
  const std::size_t tail = pairs % 8;
  if (tail != 0 && readable < 2 * (pairs - tail) + 16)
    return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  std::size_t done = 0;
  for (; done + 16 <= pairs; done += 16) sixteen(done);
  if (pairs - done >= 8) {
    eight(done, zero);
    done += 8;
  }
  if (tail != 0) eight(done, trailingLanes(16 - 2 * tail));
  return finish();
}

TF_OUT_OF_LINE std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  std::size_t done = 0;
  for (; done + 16 <= pairs; done += 16) {
    const Pairs first = hexPairs(load(text + 2 * done), zero);
    const Pairs second = hexPairs(load(text + 2 * done + 16), zero);
    if (_mm_movemask_epi8(_mm_and_si128(first.digits, second.digits)) != 0xFFFF) break;
    store(out + done, _mm_packus_epi16(first.bytes, second.bytes));
  }
  // The partial block, or the block with the first bad pair.
  return done == pairs ? done : done + scalar::decodeHexPairs(text + 2 * done, pairs - done, out + done);
}

TF_OUT_OF_LINE std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable,
                                             std::uint8_t* out, std::uint64_t& sum) {
  return decodePairsSum<hexPairs>(text, pairs, readable, out, sum);
}

#ifdef TF_CPU_KERNELS
// decodeHexPairsSum with the byte shuffle of SSSE3: a digit's class and
// value come from 16-entry tables indexed by its two nibbles, and one
// multiply-add joins each pair.
namespace ssse3 {

// Bit 0: the low nibble of a digit '0'-'9'; bit 1: of a letter 'A'-'F' or
// 'a'-'f'.
alignas(16) constexpr std::uint8_t kLowClass[16] = {1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0};
// The same bits by the high nibble.
alignas(16) constexpr std::uint8_t kHighClass[16] = {0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// What a letter adds to its low nibble.
alignas(16) constexpr std::uint8_t kLetterValue[16] = {0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// hexPairs with the tables.
[[gnu::target("ssse3")]] inline Pairs hexPairs(__m128i chars, __m128i after) {
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i low = _mm_and_si128(chars, nibble);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(chars, 4), nibble);
  const __m128i classes =
      _mm_and_si128(_mm_shuffle_epi8(load(kLowClass), low), _mm_shuffle_epi8(load(kHighClass), high));
  const __m128i values = _mm_add_epi8(low, _mm_shuffle_epi8(load(kLetterValue), high));
  // The first digit of a pair times 16 plus the second.
  return {_mm_maddubs_epi16(_mm_andnot_si128(after, values), _mm_set1_epi16(0x0110)),
          _mm_or_si128(_mm_cmpgt_epi8(classes, _mm_setzero_si128()), after)};
}

[[gnu::target("ssse3")]] TF_OUT_OF_LINE std::size_t decodeHexPairsSum(const char* text, std::size_t pairs,
                                                                      std::size_t readable, std::uint8_t* out,
                                                                      std::uint64_t& sum) {
  return decodePairsSum<hexPairs>(text, pairs, readable, out, sum);
}

}  // namespace ssse3
#endif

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

// The dispatchers.

std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  return runSse2Form(TF_SSE2_FORM(sse2::decodeHexPairs), scalar::decodeHexPairs, text, pairs, out);
}

std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable, std::uint8_t* out,
                              std::uint64_t& sum) {
  return runLevelForm(TF_CPU_FORM(sse2::ssse3::decodeHexPairsSum), TF_SSE2_FORM(sse2::decodeHexPairsSum),
                      scalar::decodeHexPairsSum, text, pairs, readable, out, sum);
}

void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
  return runSse2Form(TF_SSE2_FORM(sse2::encodeHexPairs), scalar::encodeHexPairs, bytes, n, out, upper);
}

std::uint64_t encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out) {
  return runSse2Form(TF_SSE2_FORM(sse2::encodeHexPairsSum), scalar::encodeHexPairsSum, bytes, n, out);
}

std::size_t findNonHex(const char* text, std::size_t n) {
  return runSse2Form(TF_SSE2_FORM(sse2::findNonHex), scalar::findNonHex, text, n);
}

// The forms of hexWord8 are in the header, for the token scan.
bool hexWord8(const char* text, std::uint32_t& word) {
  return runSse2Form(TF_SSE2_FORM(sse2::hexWord8), words::hexWord8, text, word);
}

}  // namespace tf
