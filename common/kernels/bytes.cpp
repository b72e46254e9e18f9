// The forms of the byte kernels: the reference forms, the portable forms of
// reverseBitsOf and rotateLeftOf, the SSE2 forms with the population count
// form of popcountBytes beside the SSE2 form, and last the dispatchers that
// choose among them.
#include "common/kernels/bytes.h"

#include <algorithm>
#include <cstring>

#include "common/hex_text.h"
#include "common/kernels/helpers.h"
#include "common/kernels/reference.h"

namespace tf {

TF_OUT_OF_LINE std::uint64_t scalar::byteSum(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

TF_OUT_OF_LINE std::uint64_t scalar::popcountBytes(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t ones = 0;
  for (std::size_t i = 0; i < n; ++i) ones += kByteOnes[bytes[i]];
  return ones;
}

TF_OUT_OF_LINE std::size_t scalar::countNewlines(const char* text, std::size_t n) {
  std::size_t lines = 0;
  for (std::size_t i = 0; i < n; ++i) lines += text[i] == '\n';
  return lines;
}

TF_OUT_OF_LINE void scalar::showChars(const std::uint8_t* bytes, std::size_t n, char* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = kShownChar[bytes[i]];
}

void scalar::reverseBitsOf(std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) bytes[i] = reverseBits(bytes[i]);
}

void scalar::rotateLeftOf(std::uint8_t* bytes, std::size_t n, int bits) {
  for (std::size_t i = 0; i < n; ++i) bytes[i] = rotateLeft(bytes[i], bits);
}

void scalar::drawLcgBytes(std::uint32_t& state, std::uint32_t multiplier, std::uint32_t increment, std::uint8_t* out,
                          std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    state = state * multiplier + increment;
    out[k] = static_cast<std::uint8_t>(state >> 16);
  }
}

// The portable forms of reverseBitsOf and rotateLeftOf take eight bytes at
// a time in a 64-bit word (no bit crosses into another byte), the SSE2 forms
// sixteen; both leave the last bytes to the reference forms.

namespace words {
namespace {

// reverseBits in every byte: nibbles, then pairs, then single bits swapped.
std::uint64_t reverseWord(std::uint64_t w) {
  w = (w >> 4 & kEveryByte * 0x0F) | (w & kEveryByte * 0x0F) << 4;
  w = (w >> 2 & kEveryByte * 0x33) | (w & kEveryByte * 0x33) << 2;
  return (w >> 1 & kEveryByte * 0x55) | (w & kEveryByte * 0x55) << 1;
}

// rotateLeft by n (0 to 7) in every byte: the bits that move up, and those
// carried round to the bottom.
std::uint64_t rotateWord(std::uint64_t w, unsigned n) {
  return (w & kEveryByte * (0xFFu >> n)) << n | (w >> (8 - n) & kEveryByte * (0xFFu >> (8 - n)));
}

// Whole words from bytes[i]; returns where they end.
std::size_t reverseWords(std::uint8_t* bytes, std::size_t i, std::size_t n) {
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    word = reverseWord(word);
    std::memcpy(bytes + i, &word, sizeof word);
  }
  return i;
}

std::size_t rotateWords(std::uint8_t* bytes, std::size_t i, std::size_t n, unsigned by) {
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    word = rotateWord(word, by);
    std::memcpy(bytes + i, &word, sizeof word);
  }
  return i;
}

}  // namespace
}  // namespace words

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

// The sum over bytes[0, n) of what `perByte` makes of each byte, a count
// below 256 that is 0 for a zero byte: blocks of 16 bytes, then one of 8
// and one of 4 in a step each (a record's 4-byte header is such a block),
// and the last 0 to 3 bytes by `rest`, the reference form.
template <__m128i (*perByte)(__m128i), std::uint64_t (*rest)(const std::uint8_t*, std::size_t)>
[[gnu::always_inline]] inline std::uint64_t sumPerByte(const std::uint8_t* bytes, std::size_t n) {
  __m128i total = _mm_setzero_si128();
  const auto add = [&](__m128i block) {
    total = _mm_add_epi64(total, _mm_sad_epu8(perByte(block), _mm_setzero_si128()));
  };
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) add(load(bytes + i));
  if (n - i >= 8) {
    add(loadLow(bytes + i));
    i += 8;
  }
  if (n - i >= 4) {
    std::uint32_t word;
    std::memcpy(&word, bytes + i, 4);
    add(_mm_cvtsi32_si128(static_cast<int>(word)));
    i += 4;
  }
  return sumLanes(total) + (i < n ? rest(bytes + i, n - i) : 0);
}

__m128i itself(__m128i v) { return v; }

TF_OUT_OF_LINE std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n) {
  return sumPerByte<itself, scalar::byteSum>(bytes, n);
}

// The number of 1 bits of each byte.
__m128i bitsPerByte(__m128i v) {
  v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi16(v, 1), splat(0x55)));
  v = _mm_add_epi8(_mm_and_si128(v, splat(0x33)), _mm_and_si128(_mm_srli_epi16(v, 2), splat(0x33)));
  return _mm_and_si128(_mm_add_epi8(v, _mm_srli_epi16(v, 4)), splat(0x0F));
}

TF_OUT_OF_LINE std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n) {
  return sumPerByte<bitsPerByte, scalar::popcountBytes>(bytes, n);
}

#ifdef TF_CPU_KERNELS
// With the population count instruction, eight bytes a step.
namespace popcnt {

[[gnu::target("popcnt")]] TF_OUT_OF_LINE std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n) {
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

}  // namespace popcnt
#endif

TF_OUT_OF_LINE std::size_t countNewlines(const char* text, std::size_t n) {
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

TF_OUT_OF_LINE void showChars(const std::uint8_t* bytes, std::size_t n, char* out) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i b = load(bytes + i);
    const __m128i printable = inRange(b, 0x20, 0x7F - 0x20);
    store(out + i, _mm_or_si128(_mm_and_si128(printable, b), _mm_andnot_si128(printable, splat('.'))));
  }
  if (i < n) scalar::showChars(bytes + i, n - i, out + i);
}

// reverseWord on sixteen bytes; the 16-bit shifts move bits across bytes
// only where the masks clear them.
__m128i reverse16(__m128i x) {
  const __m128i nibbles = splat(0x0F);
  const __m128i pairs = splat(0x33);
  const __m128i singles = splat(0x55);
  x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 4), nibbles), _mm_slli_epi16(_mm_and_si128(x, nibbles), 4));
  x = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 2), pairs), _mm_slli_epi16(_mm_and_si128(x, pairs), 2));
  return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 1), singles), _mm_slli_epi16(_mm_and_si128(x, singles), 1));
}

std::size_t reverseBlocks(std::uint8_t* bytes, std::size_t n) {
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) store(bytes + i, reverse16(load(bytes + i)));
  return i;
}

std::size_t rotateBlocks(std::uint8_t* bytes, std::size_t n, unsigned by) {
  const __m128i rising = splat(static_cast<int>(0xFFu >> by));
  const __m128i wrapping = splat(static_cast<int>(0xFFu >> (8 - by)));
  const __m128i up = _mm_cvtsi32_si128(static_cast<int>(by));
  const __m128i down = _mm_cvtsi32_si128(static_cast<int>(8 - by));
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i x = load(bytes + i);
    store(bytes + i,
          _mm_or_si128(_mm_sll_epi16(_mm_and_si128(x, rising), up), _mm_and_si128(_mm_srl_epi16(x, down), wrapping)));
  }
  return i;
}

// The low 32 bits of each lane's product with `factor` (in lanes 0 and 2).
inline __m128i multiplyLanes(__m128i x, __m128i factor) {
  const __m128i even = _mm_mul_epu32(x, factor);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), factor);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

// Sixteen states side by side, four to a register, each stepped sixteen at
// a time: state(k + 16) = state(k) * leapMultiplier + leapIncrement. Draws
// the whole blocks of 16; returns how many bytes that is.
std::size_t drawLcgBlocks(std::uint32_t& state, std::uint32_t multiplier, std::uint32_t increment, std::uint8_t* out,
                          std::size_t n) {
  std::uint32_t leapMultiplier = 1;
  std::uint32_t leapIncrement = 0;
  for (int k = 0; k < 16; ++k) {
    leapMultiplier *= multiplier;
    leapIncrement = leapIncrement * multiplier + increment;
  }
  alignas(16) std::uint32_t first[16];
  std::uint32_t s = state;
  for (std::uint32_t& lane : first) lane = s = s * multiplier + increment;
  const auto lanes = [&](int r) { return _mm_load_si128(reinterpret_cast<const __m128i*>(first + 4 * r)); };
  __m128i s0 = lanes(0), s1 = lanes(1), s2 = lanes(2), s3 = lanes(3);
  const __m128i leapTimes = _mm_set1_epi32(static_cast<int>(leapMultiplier));
  const __m128i leapPlus = _mm_set1_epi32(static_cast<int>(leapIncrement));
  const auto byteOf = [](__m128i x) { return _mm_srli_epi32(_mm_slli_epi32(x, 8), 24); };  // bits 16 to 23
  const auto step = [&](__m128i x) { return _mm_add_epi32(multiplyLanes(x, leapTimes), leapPlus); };
  __m128i last = s3;
  std::size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    store(out + k, _mm_packus_epi16(_mm_packs_epi32(byteOf(s0), byteOf(s1)), _mm_packs_epi32(byteOf(s2), byteOf(s3))));
    last = s3;
    s0 = step(s0);
    s1 = step(s1);
    s2 = step(s2);
    s3 = step(s3);
  }
  state = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(last, _MM_SHUFFLE(3, 3, 3, 3))));
  return k;
}

}  // namespace
}  // namespace sse2
#endif

// The dispatchers.

std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n) {
  return runSse2Form(TF_SSE2_FORM(sse2::byteSum), scalar::byteSum, bytes, n);
}

std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n) {
  return runLevelForm(TF_CPU_FORM(sse2::popcnt::popcountBytes), TF_SSE2_FORM(sse2::popcountBytes),
                      scalar::popcountBytes, bytes, n);
}

std::size_t countNewlines(const char* text, std::size_t n) {
  return runSse2Form(TF_SSE2_FORM(sse2::countNewlines), scalar::countNewlines, text, n);
}

void showChars(const std::uint8_t* bytes, std::size_t n, char* out) {
  return runSse2Form(TF_SSE2_FORM(sse2::showChars), scalar::showChars, bytes, n, out);
}

void reverseBitsOf(std::uint8_t* bytes, std::size_t n) {
  std::size_t i = 0;
#ifdef TF_SSE2_KERNELS
  if (vectorRun()) i = sse2::reverseBlocks(bytes, n);
#else
  vectorRun();
#endif
  i = words::reverseWords(bytes, i, n);
  scalar::reverseBitsOf(bytes + i, n - i);
}

void rotateLeftOf(std::uint8_t* bytes, std::size_t n, int bits) {
  const unsigned by = static_cast<unsigned>(bits) & 7u;
  std::size_t i = 0;
#ifdef TF_SSE2_KERNELS
  if (vectorRun()) i = sse2::rotateBlocks(bytes, n, by);
#else
  vectorRun();
#endif
  i = words::rotateWords(bytes, i, n, by);
  scalar::rotateLeftOf(bytes + i, n - i, bits);
}

void drawLcgBytes(std::uint32_t& state, std::uint32_t multiplier, std::uint32_t increment, std::uint8_t* out,
                  std::size_t n) {
  std::size_t k = 0;
#ifdef TF_SSE2_KERNELS
  if (vectorRun() && n >= 16) k = sse2::drawLcgBlocks(state, multiplier, increment, out, n);
#else
  vectorRun();
#endif
  scalar::drawLcgBytes(state, multiplier, increment, out + k, n - k);  // the last ones
}

}  // namespace tf
