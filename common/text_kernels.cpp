#include "common/text_kernels.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "common/hex_text.h"
#include "common/simd.h"

namespace tf {

namespace {

// The number of 1 bits of each byte value.
struct BitCounts {
  std::uint8_t ones[256];
  constexpr BitCounts() : ones() {
    for (int b = 0; b < 256; ++b) ones[b] = static_cast<std::uint8_t>(std::popcount(static_cast<unsigned>(b)));
  }
};

constexpr BitCounts kBitCounts{};

}  // namespace

// The dispatchers below jump to one form or the other; keeping the forms out
// of line keeps the dispatchers a test and a jump for short calls.
#if defined(__GNUC__)
#define TF_OUT_OF_LINE [[gnu::noinline]]
#else
#define TF_OUT_OF_LINE
#endif

namespace scalar {

TF_OUT_OF_LINE std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  for (std::size_t i = 0; i < pairs; ++i) {
    const int high = hexValue(static_cast<unsigned char>(text[2 * i]));
    const int low = hexValue(static_cast<unsigned char>(text[2 * i + 1]));
    if (high < 0 || low < 0) return i;
    out[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return pairs;
}

TF_OUT_OF_LINE std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t, std::uint8_t* out,
                                             std::uint64_t& sum) {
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

TF_OUT_OF_LINE void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
  const char* pairs = upper ? kHexPairs.text : kLowerHexPairs.text;
  for (std::size_t i = 0; i < n; ++i) std::memcpy(out + 2 * i, pairs + 2 * bytes[i], 2);
}

TF_OUT_OF_LINE void showChars(const std::uint8_t* bytes, std::size_t n, char* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = kShownChar[bytes[i]];
}

TF_OUT_OF_LINE std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

TF_OUT_OF_LINE std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t ones = 0;
  for (std::size_t i = 0; i < n; ++i) ones += kBitCounts.ones[bytes[i]];
  return ones;
}

TF_OUT_OF_LINE std::size_t countNewlines(const char* text, std::size_t n) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < n; ++i) lines += text[i] == '\n';
  return lines;
}

TF_OUT_OF_LINE std::size_t findNonHex(const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (hexValue(static_cast<unsigned char>(text[i])) < 0) return i;
  return n;
}

}  // namespace scalar

#ifdef TF_SSE2_KERNELS

// The SSE2 forms: whole 16-byte blocks in registers, the last partial block
// through the reference form.
namespace simd {
namespace {

__m128i load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
void store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
// Eight bytes to the low half, zeros above.
__m128i loadLow(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
__m128i splat(int byte) { return _mm_set1_epi8(static_cast<char>(byte)); }

// The sum of the two 64-bit lanes.
std::uint64_t sumLanes(__m128i v) {
#if defined(__x86_64__) || defined(_M_X64)
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_add_epi64(v, _mm_unpackhi_epi64(v, v))));
#else
  alignas(16) std::uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return lanes[0] + lanes[1];
#endif
}

// 0xFF in each byte with first <= c < first + count (as unsigned bytes),
// 0 elsewhere. Moving the range to the bottom of the signed bytes lets the
// signed compare do it.
__m128i inRange(__m128i c, int first, int count) {
  return _mm_cmplt_epi8(_mm_sub_epi8(c, splat(first + 0x80)), splat(count - 0x80));
}

// The digit values of 16 characters, and 0xFF where a character is a digit
// (values are unspecified elsewhere).
struct Digits {
  __m128i values;
  __m128i valid;
};

Digits hexDigits(__m128i c) {
  const __m128i digit = inRange(c, '0', 10);
  // Setting bit 5 folds 'A'-'F' onto 'a'-'f' and moves no other
  // character into that range.
  const __m128i letter = inRange(_mm_or_si128(c, splat(0x20)), 'a', 6);
  // The low four bits are a digit's value, and one less than ten for a
  // letter ('A' is 0x41, 'a' 0x61).
  const __m128i values = _mm_add_epi8(_mm_and_si128(c, splat(0x0F)), _mm_and_si128(letter, splat(9)));
  return {values, _mm_or_si128(digit, letter)};
}

// 16-bit lanes of (high digit, low digit) byte pairs to lanes of the byte
// they make.
__m128i joinPairs(__m128i values) {
  // The high digit shifted up by 12 next to the low one at 8 makes the
  // byte the lane's high byte.
  return _mm_srli_epi16(_mm_or_si128(_mm_slli_epi16(values, 12), values), 8);
}

// The digit characters of 16 nibbles; `letterGap` is the distance from
// '9' + 1 to the letter for ten.
__m128i nibbleDigits(__m128i nibbles, __m128i letterGap) {
  const __m128i gap = _mm_and_si128(_mm_cmpgt_epi8(nibbles, splat(9)), letterGap);
  return _mm_add_epi8(_mm_add_epi8(nibbles, splat('0')), gap);
}

// The number of 1 bits of each byte.
__m128i bitsPerByte(__m128i v) {
  v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi16(v, 1), splat(0x55)));
  v = _mm_add_epi8(_mm_and_si128(v, splat(0x33)), _mm_and_si128(_mm_srli_epi16(v, 2), splat(0x33)));
  return _mm_and_si128(_mm_add_epi8(v, _mm_srli_epi16(v, 4)), splat(0x0F));
}

}  // namespace

std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  std::size_t done = 0;
  for (; done + 16 <= pairs; done += 16) {
    const Digits first = hexDigits(load(text + 2 * done));
    const Digits second = hexDigits(load(text + 2 * done + 16));
    if (_mm_movemask_epi8(_mm_and_si128(first.valid, second.valid)) != 0xFFFF) break;
    store(out + done, _mm_packus_epi16(joinPairs(first.values), joinPairs(second.values)));
  }
  // The partial block, or the block with the first bad pair.
  return done == pairs ? done : done + scalar::decodeHexPairs(text + 2 * done, pairs - done, out + done);
}

// 0x00 in the first n (0 to 16) of the 16 bytes at kHighBytes + 16 - n,
// 0xFF after them.
constexpr std::uint8_t kHighBytes[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                         0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Sixteen pairs a step, then eight, then the last 1 to 7 pairs as a step of
// eight whose extra characters count as valid digits of value 0, when the
// text may be read that far. The digits are checked once at the end: text
// with a character that is not a digit goes through the reference form
// again, which finds it.
std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable, std::uint8_t* out,
                              std::uint64_t& sum) {
  const std::size_t tail = pairs % 8;
  if (tail != 0 && readable < 2 * (pairs - tail) + 16)
    return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  const __m128i zero = _mm_setzero_si128();
  __m128i total = zero;
  __m128i valid = _mm_cmpeq_epi8(zero, zero);
  std::size_t done = 0;
  for (; done + 16 <= pairs; done += 16) {
    const Digits first = hexDigits(load(text + 2 * done));
    const Digits second = hexDigits(load(text + 2 * done + 16));
    valid = _mm_and_si128(valid, _mm_and_si128(first.valid, second.valid));
    const __m128i bytes = _mm_packus_epi16(joinPairs(first.values), joinPairs(second.values));
    store(out + done, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  }
  if (pairs - done >= 8) {
    const Digits d = hexDigits(load(text + 2 * done));
    valid = _mm_and_si128(valid, d.valid);
    const __m128i bytes = _mm_packus_epi16(joinPairs(d.values), zero);
    _mm_storel_epi64(static_cast<__m128i*>(static_cast<void*>(out + done)), bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
    done += 8;
  }
  if (tail != 0) {
    // 0xFF at the characters after the pairs.
    const __m128i after = load(kHighBytes + 16 - 2 * tail);
    const Digits d = hexDigits(load(text + 2 * done));
    valid = _mm_and_si128(valid, _mm_or_si128(d.valid, after));
    const __m128i bytes = _mm_packus_epi16(joinPairs(_mm_andnot_si128(after, d.values)), zero);
    _mm_storel_epi64(static_cast<__m128i*>(static_cast<void*>(out + done)), bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  }
  if (_mm_movemask_epi8(valid) != 0xFFFF) return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  sum = sumLanes(total);
  return pairs;
}

void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
  const __m128i letterGap = splat(upper ? 'A' - '9' - 1 : 'a' - '9' - 1);
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i b = load(bytes + i);
    const __m128i high = nibbleDigits(_mm_and_si128(_mm_srli_epi16(b, 4), splat(0x0F)), letterGap);
    const __m128i low = nibbleDigits(_mm_and_si128(b, splat(0x0F)), letterGap);
    store(out + 2 * i, _mm_unpacklo_epi8(high, low));
    store(out + 2 * i + 16, _mm_unpackhi_epi8(high, low));
  }
  if (i < n) scalar::encodeHexPairs(bytes + i, n - i, out + 2 * i, upper);
}

void showChars(const std::uint8_t* bytes, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i b = load(bytes + i);
    const __m128i printable = inRange(b, 0x20, 0x7F - 0x20);
    store(out + i, _mm_or_si128(_mm_and_si128(printable, b), _mm_andnot_si128(printable, splat('.'))));
  }
  if (i < n) scalar::showChars(bytes + i, n - i, out + i);
}

std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n) {
  __m128i total = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) total = _mm_add_epi64(total, _mm_sad_epu8(load(bytes + i), _mm_setzero_si128()));
  // A tail of 8 and of 4 bytes in one step each (a record's 4-byte header
  // is one such tail); only the last 0 to 3 bytes go one at a time.
  if (n - i >= 8) {
    const __m128i low = _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(bytes + i)));
    total = _mm_add_epi64(total, _mm_sad_epu8(low, _mm_setzero_si128()));
    i += 8;
  }
  if (n - i >= 4) {
    std::uint32_t word;
    std::memcpy(&word, bytes + i, 4);
    total = _mm_add_epi64(total, _mm_sad_epu8(_mm_cvtsi32_si128(static_cast<int>(word)), _mm_setzero_si128()));
    i += 4;
  }
  return sumLanes(total) + (i < n ? scalar::byteSum(bytes + i, n - i) : 0);
}

std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n) {
  __m128i total = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16)
    total = _mm_add_epi64(total, _mm_sad_epu8(bitsPerByte(load(bytes + i)), _mm_setzero_si128()));
  if (n - i >= 8) {
    total = _mm_add_epi64(total, _mm_sad_epu8(bitsPerByte(loadLow(bytes + i)), _mm_setzero_si128()));
    i += 8;
  }
  return sumLanes(total) + (i < n ? scalar::popcountBytes(bytes + i, n - i) : 0);
}

std::size_t countNewlines(const char* text, std::size_t n) {
  __m128i total = _mm_setzero_si128();
  std::size_t i = 0;
  while (n - i >= 16) {
    // Per-byte counts, at most 255 blocks before they are summed.
    __m128i counts = _mm_setzero_si128();
    const std::size_t end = i + 16 * std::min<std::size_t>(255, (n - i) / 16);
    for (; i < end; i += 16) counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(load(text + i), splat('\n')));
    total = _mm_add_epi64(total, _mm_sad_epu8(counts, _mm_setzero_si128()));
  }
  return sumLanes(total) + scalar::countNewlines(text + i, n - i);
}

std::size_t findNonHex(const char* text, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const unsigned bad = ~static_cast<unsigned>(_mm_movemask_epi8(hexDigits(load(text + i)).valid)) & 0xFFFFu;
    if (bad != 0) return i + static_cast<std::size_t>(std::countr_zero(bad));
  }
  return i + scalar::findNonHex(text + i, n - i);
}

}  // namespace simd

#else

namespace simd = scalar;

#endif

#ifdef TF_SSE2_KERNELS
namespace {

bool environmentSays(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}

// Set once before main, so that every call tests a plain flag. A kernel
// called by another static initializer before it is set runs the
// reference form, which gives the same result.
const bool vectorKernels = !environmentSays("PROMTOOLS_PORTABLE");

}  // namespace
#endif

bool vectorKernelsActive() {
#ifdef TF_SSE2_KERNELS
  return vectorKernels;
#else
  return false;
#endif
}

bool extensionKernelsAllowed() {
#ifdef TF_SSE2_KERNELS
  static const bool allowed = !environmentSays("PROMTOOLS_PORTABLE") && !environmentSays("PROMTOOLS_BASELINE");
  return allowed;
#else
  return false;
#endif
}

#ifdef TF_CPU_KERNELS

// The bit count with the population count instruction, eight bytes a step,
// for processors that have it (the build does not assume it).
namespace popcnt {
namespace {

[[gnu::target("popcnt")]] std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t ones = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    ones += static_cast<std::uint64_t>(__builtin_popcountll(word));
  }
  for (; i < n; ++i) ones += static_cast<std::uint64_t>(__builtin_popcount(bytes[i]));
  return ones;
}

const bool active = [] {
  __builtin_cpu_init();
  return extensionKernelsAllowed() && __builtin_cpu_supports("popcnt");
}();

}  // namespace
}  // namespace popcnt

// Hex pair decoding with the byte shuffle of SSSE3, for processors that have
// it: a digit's class and value come from 16-entry tables indexed by its two
// nibbles, and one multiply-add joins each pair.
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
  const __m128i table = _mm_load_si128(reinterpret_cast<const __m128i*>(kLowClass));
  const __m128i classes =
      _mm_and_si128(_mm_shuffle_epi8(table, low),
                    _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kHighClass)), high));
  const __m128i bad = _mm_andnot_si128(after, _mm_cmpeq_epi8(classes, _mm_setzero_si128()));
  __m128i values =
      _mm_add_epi8(low, _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(kLetterValue)), high));
  values = _mm_andnot_si128(after, values);
  // The first digit of a pair times 16 plus the second.
  return {_mm_maddubs_epi16(values, _mm_set1_epi16(0x0110)), bad};
}

[[gnu::target("ssse3")]] std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable,
                                                       std::uint8_t* out, std::uint64_t& sum) {
  const __m128i zero = _mm_setzero_si128();
  if (pairs > 16 && pairs <= 24 && readable >= 48) {
    // The pairs of a record of 12 to 19 data bytes, most records, in three
    // steps without a loop.
    const Pairs first = decodePairs(simd::load(text), zero);
    const Pairs second = decodePairs(simd::load(text + 16), zero);
    const Pairs third = decodePairs(simd::load(text + 32), simd::load(simd::kHighBytes + 16 - 2 * (pairs - 16)));
    const __m128i low = _mm_packus_epi16(first.bytes, second.bytes);
    const __m128i high = _mm_packus_epi16(third.bytes, zero);
    simd::store(out, low);
    _mm_storel_epi64(static_cast<__m128i*>(static_cast<void*>(out + 16)), high);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(first.bad, second.bad), third.bad)) != 0)
      return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
    sum = simd::sumLanes(_mm_add_epi64(_mm_sad_epu8(low, zero), _mm_sad_epu8(high, zero)));
    return pairs;
  }
  const std::size_t tail = pairs % 8;
  if (tail != 0 && readable < 2 * (pairs - tail) + 16)
    return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  __m128i total = zero;
  __m128i bad = zero;
  std::size_t done = 0;
  for (; done + 16 <= pairs; done += 16) {
    const Pairs first = decodePairs(simd::load(text + 2 * done), zero);
    const Pairs second = decodePairs(simd::load(text + 2 * done + 16), zero);
    bad = _mm_or_si128(bad, _mm_or_si128(first.bad, second.bad));
    const __m128i bytes = _mm_packus_epi16(first.bytes, second.bytes);
    simd::store(out + done, bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  }
  if (pairs - done >= 8) {
    const Pairs d = decodePairs(simd::load(text + 2 * done), zero);
    bad = _mm_or_si128(bad, d.bad);
    const __m128i bytes = _mm_packus_epi16(d.bytes, zero);
    _mm_storel_epi64(static_cast<__m128i*>(static_cast<void*>(out + done)), bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
    done += 8;
  }
  if (tail != 0) {
    const Pairs d = decodePairs(simd::load(text + 2 * done), simd::load(simd::kHighBytes + 16 - 2 * tail));
    bad = _mm_or_si128(bad, d.bad);
    const __m128i bytes = _mm_packus_epi16(d.bytes, zero);
    _mm_storel_epi64(static_cast<__m128i*>(static_cast<void*>(out + done)), bytes);
    total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
  }
  if (_mm_movemask_epi8(bad) != 0) return scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
  sum = simd::sumLanes(total);
  return pairs;
}

const bool active = [] {
  __builtin_cpu_init();
  return extensionKernelsAllowed() && __builtin_cpu_supports("ssse3");
}();

}  // namespace
}  // namespace ssse3
#endif

std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  return vectorKernelsActive() ? simd::decodeHexPairs(text, pairs, out) : scalar::decodeHexPairs(text, pairs, out);
}

std::size_t decodeHexPairsSum(const char* text, std::size_t pairs, std::size_t readable, std::uint8_t* out,
                              std::uint64_t& sum) {
#ifdef TF_CPU_KERNELS
  if (ssse3::active) return ssse3::decodeHexPairsSum(text, pairs, readable, out, sum);
#endif
  return vectorKernelsActive() ? simd::decodeHexPairsSum(text, pairs, readable, out, sum)
                               : scalar::decodeHexPairsSum(text, pairs, readable, out, sum);
}

void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
  if (vectorKernelsActive()) simd::encodeHexPairs(bytes, n, out, upper);
  else scalar::encodeHexPairs(bytes, n, out, upper);
}

void showChars(const std::uint8_t* bytes, std::size_t n, char* out) {
  if (vectorKernelsActive()) simd::showChars(bytes, n, out);
  else scalar::showChars(bytes, n, out);
}

std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n) {
  return vectorKernelsActive() ? simd::byteSum(bytes, n) : scalar::byteSum(bytes, n);
}

std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n) {
#ifdef TF_CPU_KERNELS
  if (popcnt::active) return popcnt::popcountBytes(bytes, n);
#endif
  return vectorKernelsActive() ? simd::popcountBytes(bytes, n) : scalar::popcountBytes(bytes, n);
}

std::size_t countNewlines(const char* text, std::size_t n) {
  return vectorKernelsActive() ? simd::countNewlines(text, n) : scalar::countNewlines(text, n);
}

std::size_t findNonHex(const char* text, std::size_t n) {
  return vectorKernelsActive() ? simd::findNonHex(text, n) : scalar::findNonHex(text, n);
}

// Encoding with the sum.

TF_OUT_OF_LINE std::uint64_t scalar::encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::memcpy(out + 2 * i, kHexPairs.text + 2 * bytes[i], 2);
    sum += bytes[i];
  }
  return sum;
}

#ifdef TF_SSE2_KERNELS

namespace simd {
namespace {

// The 32 upper-case digits of 16 bytes, in the order they are written.
struct DigitBlock {
  __m128i first;
  __m128i second;
};

DigitBlock upperDigits(__m128i b) {
  const __m128i letterGap = splat('A' - '9' - 1);
  const __m128i high = nibbleDigits(_mm_and_si128(_mm_srli_epi16(b, 4), splat(0x0F)), letterGap);
  const __m128i low = nibbleDigits(_mm_and_si128(b, splat(0x0F)), letterGap);
  return {_mm_unpacklo_epi8(high, low), _mm_unpackhi_epi8(high, low)};
}

}  // namespace

// Whole blocks of 16 and one of 8 in registers, the sum through the same
// bytes; only the last 0 to 7 bytes go one at a time.
std::uint64_t encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out) {
  __m128i total = _mm_setzero_si128();
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i b = load(bytes + i);
    const DigitBlock digits = upperDigits(b);
    store(out + 2 * i, digits.first);
    store(out + 2 * i + 16, digits.second);
    total = _mm_add_epi64(total, _mm_sad_epu8(b, _mm_setzero_si128()));
  }
  if (n - i >= 8) {
    const __m128i b = _mm_loadl_epi64(static_cast<const __m128i*>(static_cast<const void*>(bytes + i)));
    store(out + 2 * i, upperDigits(b).first);
    total = _mm_add_epi64(total, _mm_sad_epu8(b, _mm_setzero_si128()));
    i += 8;
  }
  return sumLanes(total) + (i < n ? scalar::encodeHexPairsSum(bytes + i, n - i, out + 2 * i) : 0);
}

}  // namespace simd

#endif

std::uint64_t encodeHexPairsSum(const std::uint8_t* bytes, std::size_t n, char* out) {
#ifdef TF_SSE2_KERNELS
  if (vectorKernelsActive()) return simd::encodeHexPairsSum(bytes, n, out);
#endif
  return scalar::encodeHexPairsSum(bytes, n, out);
}

}  // namespace tf
