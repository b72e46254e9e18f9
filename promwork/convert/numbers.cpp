#include "promwork/convert/numbers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "common/block_writer.h"
#include "common/charinput.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/simd.h"
#include "common/text.h"
#include "common/text_kernels.h"
#include "promwork/convert/blocks_to_mcs.h"
#include "promwork/convert/text_out.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

// "%u\n" of every byte value; eight bytes to an entry, for plain indexing.
struct alignas(8) ByteLine {
  char text[4];
  std::uint32_t length;
};

constexpr std::array<ByteLine, 256> makeByteLines() {
  std::array<ByteLine, 256> lines{};
  for (unsigned value = 0; value < 256; ++value) {
    ByteLine& line = lines[value];
    std::uint32_t n = 0;
    if (value >= 100) line.text[n++] = static_cast<char>('0' + value / 100);
    if (value >= 10) line.text[n++] = static_cast<char>('0' + value / 10 % 10);
    line.text[n++] = static_cast<char>('0' + value % 10);
    line.text[n++] = '\n';
    line.length = n;
  }
  return lines;
}

constexpr std::array<ByteLine, 256> kByteLines = makeByteLines();

bool isDigit(unsigned char c) { return static_cast<unsigned>(c - '0') < 10u; }

// A word as its four bytes, the least significant first.
inline void storeWord(std::uint8_t* out, std::uint32_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &word, sizeof word);
  } else {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
  }
}

#ifndef TF_SSE2_KERNELS
// Word-at-a-time digit work, where SSE2 is missing: eight characters in a
// 64-bit word, the first in the low byte, so that every byte is worked on
// at once.

constexpr std::uint64_t kBytes = 0x0101010101010101u;  // times a byte: that byte in every lane
constexpr std::uint64_t kHighBits = kBytes * 0x80;

std::uint64_t loadChars(const char* text) {
  std::uint64_t chars = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&chars, text, sizeof chars);
  } else {
    for (int i = 7; i >= 0; --i) chars = chars << 8 | static_cast<unsigned char>(text[i]);
  }
  return chars;
}

// The high bit of every lane whose byte lies in [low, high]; each byte must
// be below 0x80, so that no lane carries into the next.
constexpr std::uint64_t lanesWithin(std::uint64_t bytes, unsigned low, unsigned high) {
  return (bytes + kBytes * (0x80 - low)) & ~(bytes + kBytes * (0x7F - high)) & kHighBits;
}

// The number of leading lanes that hold decimal digits; `digits` gets every
// lane's character minus '0' (the digit values in the leading lanes).
unsigned leadingDigits(std::uint64_t chars, std::uint64_t& digits) {
  digits = chars ^ (kBytes * '0');  // '0'..'9' become 0..9, every other byte more
  const std::uint64_t others = (((digits & (kBytes * 0x7F)) + kBytes * 0x76) | digits) & kHighBits;
  return others == 0 ? 8 : static_cast<unsigned>(std::countr_zero(others)) / 8;
}

// The number spelt by the first n (1 to 8) digit lanes, the first the most
// significant: neighbouring lanes are joined into pairs, then fours, then
// eights.
std::uint64_t digitsValue(std::uint64_t digits, unsigned n) {
  digits <<= 8 * (8 - n);  // the digits to the top, zeros in front of them
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
  return (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu;
}

constexpr std::array<std::uint64_t, 9> kPowersOf10 = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
#endif

// Whether the word-at-a-time kernels run: not in a portable build, nor
// when the environment variable PROMTOOLS_PORTABLE is 1 at the first call.
bool wordKernelsActive() {
#ifdef PROMTOOLS_PORTABLE
  return false;
#else
  static const bool active = [] {
    const char* portable = std::getenv("PROMTOOLS_PORTABLE");
    return portable == nullptr || std::strcmp(portable, "1") != 0;
  }();
  return active;
#endif
}

#ifdef TF_SSE2_KERNELS
// The inverses of 5^m modulo 2^64: multiplying by one divides a multiple
// of 5^m by 5^m exactly.
constexpr std::array<std::uint64_t, 17> makeInversesOf5() {
  std::array<std::uint64_t, 17> inverses{};
  std::uint64_t power = 1;
  for (std::size_t m = 0; m < inverses.size(); ++m, power *= 5) {
    std::uint64_t inverse = power;                               // right in the low three bits, as for every odd number
    for (int i = 0; i < 5; ++i) inverse *= 2 - power * inverse;  // each step doubles the right bits
    inverses[m] = inverse;
  }
  return inverses;
}

constexpr std::array<std::uint64_t, 17> kInversesOf5 = makeInversesOf5();

// Sixteen lanes of all ones, then sixteen of zeros: 16 bytes from
// kLeadingLanes + 16 - n keep the first n lanes.
alignas(16) constexpr std::uint8_t kLeadingLanes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The number spelt by the n (0 to 16) decimal digits at text[0, n), in one
// register: the n digits and zeros behind them spell value * 10^(16 - n),
// joined into pairs, fours and eights of digits by multiply-adds; shifting
// out the 2^(16 - n) and multiplying by the inverse of 5^(16 - n) leaves the
// value. Reads text[0, 16).
inline std::uint64_t leadingDigitsValue(const char* text, unsigned n) {
  const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), _mm_set1_epi8('0'));
  const __m128i run = _mm_and_si128(digits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeadingLanes + 16 - n)));
  // Each 16-bit lane holds a digit in its low byte and the next in its high.
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(run, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                                      _mm_srli_epi16(run, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00010064));  // 100 times the first pair plus the second
  const __m128i eights = _mm_add_epi64(_mm_mul_epu32(fours, _mm_set1_epi32(10000)), _mm_srli_epi64(fours, 32));
  alignas(16) std::uint64_t halves[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(halves), eights);
  const std::uint64_t whole = halves[0] * 100000000u + halves[1];
  return (whole >> (16 - n)) * kInversesOf5[16 - n];
}

// decimalRun16: the length of the leading run, then its value.
inline std::size_t decimalRun(const char* text, std::uint64_t& value) {
  const __m128i digits = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), _mm_set1_epi8('0'));
  const __m128i isDigit = _mm_cmplt_epi8(_mm_xor_si128(digits, _mm_set1_epi8(static_cast<char>(0x80))),
                                         _mm_set1_epi8(static_cast<char>(0x80 + 10)));
  const auto n = static_cast<unsigned>(std::countr_zero(~static_cast<std::uint32_t>(_mm_movemask_epi8(isDigit))));
  value = leadingDigitsValue(text, n);
  return n;
}
#else
// decimalRun16 and hexWord8, here to be inlined into the token loop.
inline std::size_t decimalRun(const char* text, std::uint64_t& value) {
  std::uint64_t digits = 0;
  const unsigned first = leadingDigits(loadChars(text), digits);
  if (first < 8) {
    value = first == 0 ? 0 : digitsValue(digits, first);
    return first;
  }
  value = digitsValue(digits, 8);
  const unsigned second = leadingDigits(loadChars(text + 8), digits);
  if (second > 0) value = value * kPowersOf10[second] + digitsValue(digits, second);
  return 8 + second;
}
#endif

#ifdef TF_SSE2_KERNELS
// hexWord8 in one register: the nibble of each lane, pairs of lanes into
// bytes, packed into the low four lanes with the first the most significant.
inline bool hexWord(const char* text, std::uint32_t& word) {
  const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
  const __m128i digits = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  const __m128i letters = _mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));  // either case
  const __m128i isDigit = _mm_cmplt_epi8(_mm_xor_si128(digits, sign), _mm_set1_epi8(static_cast<char>(0x80 + 10)));
  const __m128i isLetter = _mm_cmplt_epi8(_mm_xor_si128(letters, sign), _mm_set1_epi8(static_cast<char>(0x80 + 6)));
  if ((_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter)) & 0xFF) != 0xFF) return false;
  const __m128i nibbles =
      _mm_or_si128(_mm_and_si128(digits, isDigit), _mm_and_si128(_mm_add_epi8(letters, _mm_set1_epi8(10)), isLetter));
  const __m128i bytes =
      _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nibbles, _mm_set1_epi16(0xFF)), 4), _mm_srli_epi16(nibbles, 8));
  const auto first = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes)));
  word = first >> 24 | (first >> 8 & 0xFF00u) | (first << 8 & 0xFF0000u) | first << 24;
  return true;
}
#else
inline bool hexWord(const char* text, std::uint32_t& word) {
  const std::uint64_t chars = loadChars(text);
  const std::uint64_t low7 = chars & (kBytes * 0x7F);
  const std::uint64_t letters = lanesWithin(low7 | (kBytes * 0x20), 'a', 'f');  // either case
  const std::uint64_t valid = (lanesWithin(low7, '0', '9') | letters) & ~chars;
  if (valid != kHighBits) return false;
  // Nibble values, the first digit's in the low lane, then pairs of them
  // into bytes, in lanes 0, 2, 4 and 6, then those bytes side by side.
  std::uint64_t v = (chars & (kBytes * 0x0F)) + (letters >> 7) * 9;
  v = ((v << 4) | (v >> 8)) & 0x00FF00FF00FF00FFu;
  // The first digits are the most significant: the byte of lane 0 to the
  // top of the word, that of lane 6 to the bottom.
  word = static_cast<std::uint32_t>((v << 24 & 0xFF000000u) | (v & 0xFF0000u) | (v >> 24 & 0xFF00u) | v >> 48);
  return true;
}
#endif

#ifdef TF_SSE2_KERNELS
// The set bits of a mask, without the library call that std::popcount is
// on x86-64 machines without a popcount instruction.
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

// The mask of lanes [0, n), n up to 64.
inline std::uint64_t lanesBelow(unsigned n) { return n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// A digit, white-space or line-feed lane mask of 16 characters.
struct LaneMasks {
  __m128i digits;   // each character minus '0'
  __m128i isDigit;  // all ones in the digit lanes
  std::uint32_t digitLanes, blankLanes, lineFeedLanes;
};

template <class Steps>
[[gnu::always_inline]] inline LaneMasks laneMasks(const char* text) {
  const __m128i sign = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i digits = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  // Unsigned "below" as a signed compare with the sign bits flipped.
  const __m128i isDigit = _mm_cmplt_epi8(_mm_xor_si128(digits, sign), _mm_set1_epi8(static_cast<char>(0x80 + 10)));
  const __m128i isBlank = Steps::isBlank(chars);
  return {digits, isDigit, static_cast<std::uint32_t>(_mm_movemask_epi8(isDigit)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(isBlank)),
          static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8('\n'))))};
}

// The steps of the token kernels below that SSSE3 does in fewer
// instructions, in their SSE2 form; Ssse3Steps has the same members.
struct Sse2Steps {
  // The values of the lanes in `ends` to out[0, n), for n of them.
  static std::size_t gatherEnds(const std::uint8_t* values, std::uint64_t ends, std::uint8_t* out) {
    std::size_t n = 0;
    for (; ends != 0; ends &= ends - 1) out[n++] = values[std::countr_zero(ends)];
    return n;
  }

  static std::size_t countBits(std::uint64_t bits) { return countBits64(bits); }

  // All ones in the white-space lanes.
  static __m128i isBlank(__m128i chars) {
    const __m128i isControlBlank =
        _mm_cmplt_epi8(_mm_xor_si128(_mm_sub_epi8(chars, _mm_set1_epi8('\t')), _mm_set1_epi8(static_cast<char>(0x80))),
                       _mm_set1_epi8(static_cast<char>(0x80 + 5)));  // \t \n \v \f \r
    return _mm_or_si128(isControlBlank, _mm_cmpeq_epi8(chars, _mm_set1_epi8(' ')));
  }

  // Ten times every byte, modulo 256.
  static __m128i times10(__m128i x) {
    const __m128i twice = _mm_add_epi8(x, x);
    const __m128i five = _mm_add_epi8(_mm_add_epi8(twice, twice), x);
    return _mm_add_epi8(five, five);
  }

  // The value, modulo 256, of every lane as the last digit of a token of up
  // to three digits: its digit, plus ten times the one before, plus a
  // hundred times the one before that while both are digits. `before` is
  // the lanes in front of these 16 (zero at the start).
  static __m128i tokenEndValues(const LaneMasks& lanes, const LaneMasks& before) {
    const __m128i ones = _mm_and_si128(lanes.digits, lanes.isDigit);
    const __m128i onesBefore = _mm_and_si128(before.digits, before.isDigit);
    const __m128i tens = _mm_or_si128(_mm_slli_si128(ones, 1), _mm_srli_si128(onesBefore, 15));
    const __m128i hundreds =
        _mm_and_si128(_mm_or_si128(_mm_slli_si128(ones, 2), _mm_srli_si128(onesBefore, 14)),
                      _mm_or_si128(_mm_slli_si128(lanes.isDigit, 1), _mm_srli_si128(before.isDigit, 15)));
    return _mm_add_epi8(ones, times10(_mm_add_epi8(tens, times10(hundreds))));
  }

  // Each 16-bit lane of 16 digit values, the first the most significant:
  // ten times its low byte plus its high byte.
  static __m128i digitPairs(__m128i digits) {
    return _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(digits, _mm_set1_epi16(0xFF)), _mm_set1_epi16(10)),
                         _mm_srli_epi16(digits, 8));
  }
};

// What byteTokens64 finds in its 64 characters: the lanes where the tokens
// to take end, and what it consumes.
struct ByteTokenEnds {
  std::uint64_t ends;
  TokenRun run;  // with no tokens counted
};

// byteTokens64 on four registers of 16 characters: 64-bit masks of the
// digit, white-space and line-feed lanes give where tokens start and end,
// and the values of all lanes, as the last digit of a token, are worked out
// at once into values[0, 64).
template <class Steps>
[[gnu::always_inline]] inline ByteTokenEnds byteTokenEnds(const char* text, std::uint8_t* values) {
  std::uint64_t digitLanes = 0, blankLanes = 0, lineFeedLanes = 0;
  LaneMasks previous{_mm_setzero_si128(), _mm_setzero_si128(), 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const LaneMasks lanes = laneMasks<Steps>(text + 16 * i);
    _mm_store_si128(reinterpret_cast<__m128i*>(values + 16 * i), Steps::tokenEndValues(lanes, previous));
    digitLanes |= std::uint64_t{lanes.digitLanes} << 16 * i;
    blankLanes |= std::uint64_t{lanes.blankLanes} << 16 * i;
    lineFeedLanes |= std::uint64_t{lanes.lineFeedLanes} << 16 * i;
    previous = lanes;
  }
  // Stop at the first other character or the first token of four digits.
  const std::uint64_t longRuns = digitLanes & digitLanes >> 1 & digitLanes >> 2 & digitLanes >> 3;
  const auto limit = static_cast<unsigned>(std::countr_zero(~(digitLanes | blankLanes) | longRuns));  // 64 for none
  const std::uint64_t before = lanesBelow(limit);
  const std::uint64_t digitsBefore = digitLanes & before;
  const std::uint64_t ends = digitsBefore & (blankLanes & before) >> 1;  // a digit with white space after it
  const std::uint64_t starts = digitsBefore & ~(digitLanes << 1);
  // Every token before the limit is taken, or all but the last, which runs
  // into the limit or past the 64 characters and has no end.
  const unsigned lastStart = static_cast<unsigned>(std::bit_width(starts)) - 1;
  const unsigned consumed = starts == 0 || (ends >> lastStart) != 0 ? limit : lastStart;
  return {ends, {consumed, 0, Steps::countBits(lineFeedLanes & lanesBelow(consumed))}};
}

template <class Steps>
[[gnu::always_inline]] inline TokenRun byteTokensVector(const char* text, std::uint8_t* out) {
  alignas(16) std::uint8_t values[64];
  ByteTokenEnds found = byteTokenEnds<Steps>(text, values);
  found.run.tokens = Steps::gatherEnds(values, found.ends, out);
  return found.run;
}

// byteTokenRuns: byteTokensVector over and over.
template <class Steps>
[[gnu::always_inline]] inline TokenRun byteTokenRunsVector(const char* text, std::size_t readable,
                                                           std::size_t maxTokens, std::uint8_t* out) {
  TokenRun taken{0, 0, 0};
  while (readable - taken.consumed >= 64 && maxTokens - taken.tokens >= 32) {
    const TokenRun run = byteTokensVector<Steps>(text + taken.consumed, out + taken.tokens);
    if (run.consumed == 0) break;
    taken.consumed += run.consumed;
    taken.tokens += run.tokens;
    taken.lineFeeds += run.lineFeeds;
  }
  return taken;
}

// Sixteen lanes of zeros, then sixteen of all ones: 16 bytes from
// kTrailingLanes + n keep the last n lanes.
alignas(16) constexpr std::uint8_t kTrailingLanes[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The number spelt by 16 digit values, the first the most significant, in
// the lanes of `digits`.
template <class Steps>
[[gnu::always_inline]] inline std::uint64_t sixteenDigitsValue(__m128i digits) {
  // Pairs of digits, then fours: 100 times the first pair plus the second.
  const __m128i fours = _mm_madd_epi16(Steps::digitPairs(digits), _mm_set1_epi32(0x00010064));
  // The fours (below 10000) side by side as 16-bit lanes, then joined into
  // two eights: 10000 times the first four plus the second.
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  std::uint64_t both = 0;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&both), eights);
  return (both & 0xFFFFFFFFu) * 100000000u + (both >> 32);
}

// wordTokenBlocks with the lane masks of byteTokens64, a block of 64
// characters at a time: a token starts at a digit after no digit and ends
// at white space after a digit, and the i-th start and the i-th end bound
// the i-th token (a start without an end is carried to the next block). The
// digit values of the block go to a buffer behind the last 16 of the block
// before, so that one 16-lane load ending at a token's last digit, its lanes
// in front of the token cleared, holds each token's digits.
template <class Steps>
[[gnu::always_inline]] inline TokenRun wordTokens(const char* text, std::size_t blocks, std::size_t maxTokens,
                                                  std::uint8_t* out) {
  alignas(16) std::uint8_t digits[16 + 64] = {};
  std::size_t n = 0;
  std::size_t lineFeeds = 0;
  std::size_t start = 0;          // of the token without an end yet
  bool open = false;              // whether there is one
  std::uint64_t digitBefore = 0;  // 1 when the block before ended in a digit
  for (std::size_t base = 0; base < 64 * blocks; base += 64) {
    std::uint64_t digitLanes = 0, blankLanes = 0, lineFeedLanes = 0;
    std::memcpy(digits, digits + 64, 16);
    for (int i = 0; i < 4; ++i) {
      const LaneMasks lanes = laneMasks<Steps>(text + base + 16 * i);
      _mm_store_si128(reinterpret_cast<__m128i*>(digits + 16 + 16 * i), lanes.digits);
      digitLanes |= std::uint64_t{lanes.digitLanes} << 16 * i;
      blankLanes |= std::uint64_t{lanes.blankLanes} << 16 * i;
      lineFeedLanes |= std::uint64_t{lanes.lineFeedLanes} << 16 * i;
    }
    const auto limit = static_cast<unsigned>(std::countr_zero(~(digitLanes | blankLanes)));  // 64 for none
    const std::uint64_t before = lanesBelow(limit);
    const std::uint64_t afterDigit = digitLanes << 1 | digitBefore;
    std::uint64_t starts = digitLanes & ~afterDigit & before;
    std::uint64_t ends = blankLanes & afterDigit & before;
    // The token of `length` digits in front of the white space at lane
    // `end`; false after the last one there is room for.
    const auto take = [&](std::size_t length, unsigned end) __attribute__((always_inline)) {
      const __m128i run = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits + end)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTrailingLanes + length)));
      storeWord(out + 4 * n++,
                static_cast<std::uint32_t>(std::min<std::uint64_t>(sixteenDigitsValue<Steps>(run), 0xFFFFFFFFu)));
      return n != maxTokens;
    };
    constexpr std::size_t kGoingOn = ~std::size_t{0};
    std::size_t stop = kGoingOn;  // where the tokens end, once they do
    if (open && ends != 0) {      // the first end closes the token from the block before
      const auto end = static_cast<unsigned>(std::countr_zero(ends));
      ends &= ends - 1;
      open = false;
      if (base + end - start > 16) stop = start;
      else if (!take(base + end - start, end)) stop = base + end + 1;
    }
    if (stop == kGoingOn) {
      for (; ends != 0; ends &= ends - 1) {
        const auto first = static_cast<unsigned>(std::countr_zero(starts));
        const auto end = static_cast<unsigned>(std::countr_zero(ends));
        starts &= starts - 1;
        if (end - first > 16) {
          stop = base + first;
          break;
        }
        if (!take(end - first, end)) {
          stop = base + end + 1;
          break;
        }
      }
    }
    if (stop == kGoingOn) {
      if (starts != 0) {  // the last token has no end in this block
        start = base + static_cast<unsigned>(std::countr_zero(starts));
        open = true;
      }
      if (limit < 64) stop = open ? start : base + limit;
    }
    if (stop != kGoingOn) {
      const std::size_t within = stop > base ? stop - base : 0;
      return {stop, n, lineFeeds + Steps::countBits(lineFeedLanes & lanesBelow(static_cast<unsigned>(within)))};
    }
    lineFeeds += Steps::countBits(lineFeedLanes);
    digitBefore = digitLanes >> 63;
  }
  return {open ? start : 64 * blocks, n, lineFeeds};
}
#endif

#ifdef TF_CPU_KERNELS
// For each pattern of token ends in eight lanes, the byte shuffle that
// gathers the values of those lanes at the front, and how many there are.
struct EndGather {
  std::uint8_t lanes[8];
  std::uint32_t count;
};

constexpr std::array<EndGather, 256> makeEndGathers() {
  std::array<EndGather, 256> gathers{};
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    EndGather& gather = gathers[pattern];
    for (std::uint8_t& lane : gather.lanes) lane = 0x80;  // a zero
    for (std::uint8_t lane = 0; lane < 8; ++lane)
      if ((pattern >> lane & 1) != 0) gather.lanes[gather.count++] = lane;
  }
  return gathers;
}

constexpr std::array<EndGather, 256> kEndGathers = makeEndGathers();

// The steps of Sse2Steps with the byte shuffles and byte multiply-adds of
// SSSE3, and the population count instruction.
struct Ssse3Steps {
  [[gnu::target("popcnt")]] static std::size_t countBits(std::uint64_t bits) {
    return static_cast<std::size_t>(__builtin_popcountll(bits));
  }

  // For each low nibble the one white-space character with it (0 where
  // there is none, which only the character 0 has, and that nibble's
  // entry is the space).
  static constexpr std::uint8_t kBlankOfNibble[16] = {' ', 0, 0, 0, 0, 0, 0, 0, 0, '\t', '\n', '\v', '\f', '\r', 0, 0};

  // A character is white space when it is the one of its low nibble; the
  // shuffle gives 0 for characters from 0x80, which are none.
  [[gnu::target("ssse3")]] static __m128i isBlank(__m128i chars) {
    return _mm_cmpeq_epi8(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kBlankOfNibble)), chars),
                          chars);
  }

  // Ten and a hundred times each digit, modulo 256.
  static constexpr std::uint8_t kTens[16] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  static constexpr std::uint8_t kHundreds[16] = {0, 100, 200, 44, 144, 244, 88, 188, 32, 132};

  [[gnu::target("ssse3")]] static __m128i tokenEndValues(const LaneMasks& lanes, const LaneMasks& before) {
    const __m128i ones = _mm_and_si128(lanes.digits, lanes.isDigit);
    const __m128i onesBefore = _mm_and_si128(before.digits, before.isDigit);
    const __m128i tens = _mm_alignr_epi8(ones, onesBefore, 15);
    const __m128i hundreds =
        _mm_and_si128(_mm_alignr_epi8(ones, onesBefore, 14), _mm_alignr_epi8(lanes.isDigit, before.isDigit, 15));
    return _mm_add_epi8(
        ones, _mm_add_epi8(_mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kTens)), tens),
                           _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kHundreds)), hundreds)));
  }

  [[gnu::target("ssse3")]] static __m128i digitPairs(__m128i digits) {
    return _mm_maddubs_epi16(digits, _mm_set1_epi16(0x010A));  // ten times the first byte plus the second
  }

  // gatherEnds with no branch per token: the values are gathered eight
  // lanes at a time, and out[n, 32) may be written as well. Ends never
  // touch (each has white space after it): there are at most 32.
  [[gnu::target("ssse3")]] static std::size_t gatherEnds(const std::uint8_t* values, std::uint64_t ends,
                                                         std::uint8_t* out) {
    alignas(16) std::uint8_t gathered[32 + 8];  // each step stores eight bytes
    std::size_t n = 0;
    for (int i = 0; i < 8; ++i) {
      const EndGather& gather = kEndGathers[ends >> 8 * i & 0xFF];
      const __m128i lanes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(values + 8 * i));
      const __m128i order = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gather.lanes));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(gathered + n), _mm_shuffle_epi8(lanes, order));
      n += gather.count;
    }
    std::memcpy(out, gathered, 32);
    return n;
  }
};

[[gnu::target("ssse3,popcnt")]] TokenRun byteTokenRunsSsse3(const char* text, std::size_t readable,
                                                            std::size_t maxTokens, std::uint8_t* out) {
  return byteTokenRunsVector<Ssse3Steps>(text, readable, maxTokens, out);
}

[[gnu::target("ssse3,popcnt")]] TokenRun byteTokensSsse3(const char* text, std::uint8_t* out) {
  return byteTokensVector<Ssse3Steps>(text, out);
}

[[gnu::target("ssse3,popcnt")]] TokenRun wordTokensSsse3(const char* text, std::size_t blocks, std::size_t maxTokens,
                                                         std::uint8_t* out) {
  return wordTokens<Ssse3Steps>(text, blocks, maxTokens, out);
}

// Whether the SSSE3 and POPCNT forms run, set once before main;
// PROMTOOLS_BASELINE=1 keeps to the SSE2 forms.
const bool shuffleKernelsActive = [] {
  __builtin_cpu_init();
  return tf::extensionKernelsAllowed() && __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt");
}();
#endif

// The value of a plain token, digit by digit; add() refuses a non-digit.
// More digits than a token may hold only wrap the value of a token that is
// refused for its length.
//
// run() reads a token's digits a word at a time from kRunBytes readable
// characters: false when the token needs reading digit by digit, else its
// length (what add() would take) and value. A length the token may not
// have stands for any such length.
struct DecimalDigits {
  static constexpr std::size_t kRunBytes = 16;
  std::uint64_t value = 0;
  bool add(unsigned char c) {
    unsigned digit = static_cast<unsigned>(c - '0');
    if (digit >= 10) return false;
    value = value * 10 + digit;
    return true;
  }
  bool run(const char* text, std::size_t& length) {
    length = decimalRun(text, value);
    return length < 16;
  }
};

struct HexDigits {
  static constexpr std::size_t kRunBytes = 8;
  std::uint32_t value = 0;
  bool add(unsigned char c) {
    int digit = hexValue(c);
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
    return true;
  }
  bool run(const char* text, std::size_t& length) {
    length = hexWord(text, value) ? 8 : 0;  // the only length a hex token may have
    return true;
  }
};

constexpr std::size_t kWindow = 4096;
constexpr std::size_t kDecimalMax = 19;  // digits that fit 64 bits

// Reads tokens straight from the input's buffer for as long as they are
// plain: `minLength` to `maxLength` digits (as `Digits` reads them) followed
// by white space. Such a token is exactly what xParseData would deliver, and
// the line count and the current character are kept the same way. Hands
// each token to `take` and returns how many it took, at most `maxTokens`.
// It stops in front of anything else (punctuation, comments, other
// characters, a token that runs up to the end of the input), which is left
// for xParseData; white space before it is consumed.
//
// With `takeRun` (not null) the runs of tokens go a block of characters at
// a time: takeRun(text, readable, maxTokens) takes up to maxTokens tokens
// from text[0, readable), where readable is at least kRunChars, as
// byteTokenRuns and wordTokenBlocks do, and returns what it took; nothing
// consumed leaves the next token to the loop here.
constexpr std::size_t kRunChars = 64;

template <class Digits, class Take, class TakeRun = std::nullptr_t>
std::size_t takePlainTokens(tf::Channel& input, std::size_t maxTokens, std::size_t minLength, std::size_t maxLength,
                            Take take, TakeRun takeRun = nullptr) {
  // A pushed-back blank would only be skipped again; beginScan drops it.
  if (input.pushedBack() && !tf::isBlank(input.ch())) return 0;
  tf::ScanWindow scan = tf::beginScan(input, kWindow);
  const char* p = scan.bytes;
  std::size_t avail = scan.size;
  bool atEnd = avail < kWindow;  // the window holds the rest of the input
  std::size_t k = 0;
  std::int64_t lines = 0;
  auto endWindow = [&] {
    tf::endScan(input, k, k > 0 ? p[k - 1] : 0, lines);
    lines = 0;
  };
  const bool wordAtATime = wordKernelsActive();
  const std::size_t refillAt = std::is_null_pointer_v<TakeRun> ? maxLength + 1 : std::max(maxLength + 1, kRunChars);
  std::size_t taken = 0;
  while (taken < maxTokens) {
    if constexpr (std::is_null_pointer_v<TakeRun>) {
      // Tokens with room behind them in the window, one bounds check each;
      // anything else is left to the loop below.
      const std::size_t room = std::max(refillAt, Digits::kRunBytes);
      while (wordAtATime && taken < maxTokens) {
        while (k < avail && tf::isBlank(p[k])) {
          if (p[k] == '\n') ++lines;
          ++k;
        }
        if (avail - k <= room) break;
        Digits digits;
        std::size_t length = 0;
        if (!digits.run(p + k, length) || length < minLength || length > maxLength) break;
        const char after = p[k + length];
        if (!tf::isBlank(after)) break;
        lines += after == '\n';
        k += length + 1;
        take(digits.value);
        ++taken;
      }
      if (taken == maxTokens) break;
    } else {
      if (wordAtATime && avail - k >= kRunChars) {
        const TokenRun run = takeRun(p + k, avail - k, maxTokens - taken);
        if (run.consumed > 0) {
          k += run.consumed;
          lines += static_cast<std::int64_t>(run.lineFeeds);
          taken += run.tokens;
          continue;
        }
      }
    }
    while (k < avail && tf::isBlank(p[k])) {
      if (p[k] == '\n') ++lines;
      ++k;
    }
    if (!atEnd && avail - k <= refillAt) {  // the next token (or run) may run past the window
      endWindow();
      scan = tf::beginScan(input, kWindow);
      p = scan.bytes;
      avail = scan.size;
      atEnd = avail < kWindow;
      k = 0;
      continue;
    }
    if (k == avail) break;
    std::size_t start = k;
    std::size_t length = 0;
    Digits digits;
    if (wordAtATime && avail - k > Digits::kRunBytes && digits.run(p + k, length)) {
      k += length;
    } else {
      std::size_t limit = std::min(avail, start + maxLength + 1);
      while (k < limit && digits.add(static_cast<unsigned char>(p[k]))) ++k;
      length = k - start;
    }
    if (length < minLength || length > maxLength || k == avail || !tf::isBlank(p[k])) {
      k = start;
      break;
    }
    if (p[k] == '\n') ++lines;
    ++k;
    take(digits.value);
    ++taken;
  }
  endWindow();
  return taken;
}

// Decimal digits up to the first other character, 0 without any, and
// `limit` for anything larger.
std::uint32_t digitsValue(const std::string& text, std::uint32_t limit) {
  std::uint64_t value = 0;
  for (char c : text) {
    if (!isDigit(static_cast<unsigned char>(c))) break;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > limit) return limit;
  }
  return static_cast<std::uint32_t>(value);
}

// After xParseData: true when nothing but white space and comments was
// left before the end of the input. A token that ran up to the very end is
// a value like any other.
bool inputExhausted(const tf::Channel& input) { return input.eof() && input.tokenKind() == tf::kSpace; }

void putWord(std::uint32_t word, std::int32_t& stored, McsRecord& block) {
  storeWord(block.data.data() + stored, word);
  stored += 4;
}

std::uint32_t hexWord(tf::Channel& input) {
  const std::string& token = input.token();
  if (token.size() != 8)
    tf::reportError(tf::strFormat("Hex input [%s]: must be 32 bits (8 hex chars)", token.c_str()), &input, 1);
  std::uint32_t word = 0;
  for (char c : token) {
    int digit = hexValue(static_cast<unsigned char>(c));
    if (digit < 0) tf::reportError(tf::strFormat("[%s]: data must use hex chars only", token.c_str()), &input, 1);
    word = word << 4 | static_cast<std::uint32_t>(digit);
  }
  return word;
}

// A decimal word: unsigned up to 4294967295, or after a minus token the
// negative of the next token, down to -2147483648, in two's complement.
std::uint32_t decimalWord(tf::Channel& input) {
  if (input.token().empty() || input.token()[0] != '-')
    return digitsValue(input.token(), std::numeric_limits<std::uint32_t>::max());
  tf::xParseData(input, 2);
  return 0u - digitsValue(input.token(), 0x80000000u);
}

// The longest line of a word: a minus, ten digits and the line end.
constexpr std::size_t kWordLineMax = 12;

// The value a word's line shows in decimal: the word itself, or with
// kFormat 2 its magnitude as a signed word (the line puts a minus in front).
template <int kFormat>
std::uint32_t shownValue(std::uint32_t word) {
  if constexpr (kFormat == 2) {
    const std::uint32_t negative = 0u - (word >> 31);  // all ones when negative
    return (word ^ negative) - negative;
  } else {
    return word;
  }
}

// One line of a word; kFormat as numberFormat of convMcs2Long. A decimal
// line takes the lowDigitChars of its shownValue when the caller has them.
template <int kFormat>
char* putWordLine(char* out, std::uint32_t word, std::uint64_t lowChars) {
  if constexpr (kFormat == 0) {
    out = putHex8(out, word);
  } else {
    if constexpr (kFormat == 2) {
      *out = '-';
      out += word >> 31;
    }
    out = putDecimal(out, shownValue<kFormat>(word), lowChars);
  }
  *out++ = '\n';
  return out;
}

template <int kFormat>
char* putWordLine(char* out, std::uint32_t word) {
  return putWordLine<kFormat>(out, word, kFormat == 0 ? 0 : lowDigitChars(shownValue<kFormat>(word)));
}

// The lines of words[0, n); with `fourAtOnce` the decimal digits of each
// four of them are worked out together.
template <int kFormat>
char* putWordLines(char* out, const std::uint32_t* words, std::size_t n, bool fourAtOnce) {
  std::size_t k = 0;
  if constexpr (kFormat != 0) {
    if (fourAtOnce) {
      for (; k + 4 <= n; k += 4) {
        std::uint32_t values[4];
        for (std::size_t j = 0; j < 4; ++j) values[j] = shownValue<kFormat>(words[k + j]);
        alignas(16) std::uint64_t chars[4];
        lowDigitChars4(values, chars);
        for (std::size_t j = 0; j < 4; ++j) out = putWordLine<kFormat>(out, words[k + j], chars[j]);
      }
    }
  }
  for (; k < n; ++k) out = putWordLine<kFormat>(out, words[k]);
  return out;
}

// The MCS output of the number readers goes out in large blocks.
constexpr McsWriter::Notes kHeldRecords{.hold = true};

void openInput(tf::Channel& input) { input.attach(tf::openChannel(input.path, "r")); }

}  // namespace

std::size_t decimalRun16(const char* text, std::uint64_t& value) { return decimalRun(text, value); }

bool hexWord8(const char* text, std::uint32_t& word) { return hexWord(text, word); }

TokenRun byteTokens64(const char* text, std::uint8_t* out) {
#ifdef TF_CPU_KERNELS
  if (shuffleKernelsActive) return byteTokensSsse3(text, out);
#endif
#ifdef TF_SSE2_KERNELS
  return byteTokensVector<Sse2Steps>(text, out);
#else
  return scalar::byteTokens64(text, out);
#endif
}

TokenRun byteTokenRuns(const char* text, std::size_t readable, std::size_t maxTokens, std::uint8_t* out) {
#ifdef TF_CPU_KERNELS
  if (shuffleKernelsActive) return byteTokenRunsSsse3(text, readable, maxTokens, out);
#endif
#ifdef TF_SSE2_KERNELS
  return byteTokenRunsVector<Sse2Steps>(text, readable, maxTokens, out);
#else
  return scalar::byteTokenRuns(text, readable, maxTokens, out);
#endif
}

TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens, std::uint8_t* out) {
#ifdef TF_CPU_KERNELS
  if (shuffleKernelsActive) return wordTokensSsse3(text, blocks, maxTokens, out);
#endif
#ifdef TF_SSE2_KERNELS
  return wordTokens<Sse2Steps>(text, blocks, maxTokens, out);
#else
  return scalar::wordTokenBlocks(text, blocks, maxTokens, out);
#endif
}

namespace scalar {

std::size_t decimalRun16(const char* text, std::uint64_t& value) {
  value = 0;
  std::size_t n = 0;
  for (; n < 16 && isDigit(static_cast<unsigned char>(text[n])); ++n)
    value = value * 10 + static_cast<unsigned>(text[n] - '0');
  return n;
}

bool hexWord8(const char* text, std::uint32_t& word) {
  std::uint32_t value = 0;
  for (int i = 0; i < 8; ++i) {
    const int digit = hexValue(static_cast<unsigned char>(text[i]));
    if (digit < 0) return false;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  word = value;
  return true;
}

namespace {

// The plain tokens of one to maxDigits digits at the start of text[0, size),
// each handed to store(index, value); after the maxTokens-th only the white
// space character behind it is consumed.
template <class Store>
TokenRun plainTokens(const char* text, std::size_t size, std::size_t maxDigits, std::size_t maxTokens, Store store) {
  TokenRun taken{0, 0, 0};
  std::size_t k = 0;
  std::size_t lineFeeds = 0;
  for (;;) {
    for (; k < size && tf::isBlank(static_cast<unsigned char>(text[k])); ++k)
      if (text[k] == '\n') ++lineFeeds;
    taken.consumed = k;
    taken.lineFeeds = lineFeeds;
    const std::size_t start = k;
    std::uint64_t value = 0;
    for (; k < size && k - start <= maxDigits && isDigit(static_cast<unsigned char>(text[k])); ++k)
      value = value * 10 + static_cast<unsigned>(text[k] - '0');
    if (k == start || k - start > maxDigits || k == size || !tf::isBlank(static_cast<unsigned char>(text[k])))
      return taken;
    store(taken.tokens++, value);
    if (taken.tokens == maxTokens) {
      taken.consumed = k + 1;
      taken.lineFeeds = lineFeeds + (text[k] == '\n');
      return taken;
    }
  }
}

}  // namespace

TokenRun byteTokens64(const char* text, std::uint8_t* out) {
  return plainTokens(text, 64, 3, 64,
                     [&](std::size_t i, std::uint64_t value) { out[i] = static_cast<std::uint8_t>(value); });
}

TokenRun byteTokenRuns(const char* text, std::size_t readable, std::size_t maxTokens, std::uint8_t* out) {
  TokenRun taken{0, 0, 0};
  while (readable - taken.consumed >= 64 && maxTokens - taken.tokens >= 32) {
    const TokenRun run = byteTokens64(text + taken.consumed, out + taken.tokens);
    if (run.consumed == 0) break;
    taken.consumed += run.consumed;
    taken.tokens += run.tokens;
    taken.lineFeeds += run.lineFeeds;
  }
  return taken;
}

TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens, std::uint8_t* out) {
  return plainTokens(text, 64 * blocks, 16, maxTokens, [&](std::size_t i, std::uint64_t value) {
    storeWord(out + 4 * i, static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu)));
  });
}

}  // namespace scalar

void convMcs2Dec(tf::Channel* input, tf::Channel& output, ReaderOptions reading) {
  tf::checkNull(input, "convMcs2Dec");
  openInput(*input);
  tf::msgPrint(
      tf::strFormat("Converting MCS file [%s] to unsigned byte file [%s]", input->path.c_str(), output.path.c_str()),
      tf::kBlankBefore, tf::To::Both);
  std::int32_t bytes = 0;
  {
    tf::BlockWriter text(output);
    McsByteStream stream(*input, reading);
    const std::uint8_t* data = nullptr;
    while (std::int32_t count = stream.getMcsBytes(data, byteCountRoom(bytes))) {
      addByteCount(bytes, count, *input);
      char* p = text.reserve(static_cast<std::size_t>(count) * sizeof(ByteLine::text));
      for (std::int32_t i = 0; i < count; ++i) {
        const ByteLine& line = kByteLines[data[i]];
        std::memcpy(p, line.text, sizeof line.text);
        p += line.length;
      }
      text.commit(p);
    }
  }
  tf::msgPrint(tf::strFormat("MCS file [%s] has [%ld] bytes", input->path.c_str(), static_cast<long>(bytes)),
               tf::kBlankBefore, tf::To::Both);
  tf::closeChannel(*input);
}

void convMcs2Long(tf::Channel* input, tf::Channel& output, int numberFormat, ReaderOptions reading) {
  tf::checkNull(input, "convMcs2Long");
  openInput(*input);
  tf::msgPrint(tf::strFormat("Converting MCS file [%s] to unsigned 32-bit hex file [%s]", input->path.c_str(),
                             output.path.c_str()),
               tf::kBlankAround, tf::To::Both);
  std::int32_t bytes = 0;
  std::int32_t words = 0;
  const bool fourAtOnce = tf::vectorKernelsActive();
  const auto convert = [&]<int kFormat>() {
    tf::BlockWriter text(output);
    std::uint32_t word = 0;
    int held = 0;  // bytes of `word` so far; a full word waits for the next byte
    const std::uint8_t* data = nullptr;
    // The words whose lines a run of bytes completes: at most one per four
    // of its bytes (a record's 255 at most, or a run's kRunBytes) and the
    // one held before.
    constexpr std::size_t kRunBytes = 4096;
    std::uint32_t lineWords[kRunBytes / 4 + 1];
    McsByteStream stream(*input, reading);
    while (std::int32_t count = stream.getMcsBytes(data, std::min(byteCountRoom(bytes), kRunBytes))) {
      addByteCount(bytes, count, *input);
      std::size_t lines = 0;
      // At most one line per four bytes and one for the word held before.
      char* out = text.reserve((static_cast<std::size_t>(count) / 4 + 1) * kWordLineMax);
      // A word's line: hex lines at once, decimal ones gathered in lineWords.
      const auto put = [&](std::uint32_t w) {
        if constexpr (kFormat == 0) {
          out = putWordLine<kFormat>(out, w);
          ++lines;
        } else {
          lineWords[lines++] = w;
        }
      };
      std::int32_t i = 0;
      const auto take = [&] {  // the word so far goes out, and a new one begins
        put(word);
        word = 0;
        held = 0;
      };
      if (held == 4) take();
      for (; held > 0 && held < 4 && i < count; ++i, ++held) word |= static_cast<std::uint32_t>(data[i]) << (8 * held);
      if (held == 4 && i < count) take();
      if (held == 0 && i < count) {
        // Whole words, each with a byte behind it, then the last one to four
        // bytes, held.
        const auto wordAt = [&](std::int32_t at) {
          std::uint32_t w = 0;
          if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&w, data + at, sizeof w);
          } else {
            w = static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
                static_cast<std::uint32_t>(data[at + 2]) << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
          }
          return w;
        };
        for (const std::int32_t end = i + 4 * ((count - i - 1) / 4); i < end; i += 4) put(wordAt(i));
        if (count - i == 4) {
          word = wordAt(i);
          held = 4;
        } else {
          for (; i < count; ++i, ++held) word |= static_cast<std::uint32_t>(data[i]) << (8 * held);
        }
      }
      // The lines go into the block before the next run is read, so that a
      // stop there leaves them in the output.
      words += static_cast<std::int32_t>(lines);
      if constexpr (kFormat != 0) out = putWordLines<kFormat>(out, lineWords, lines, fourAtOnce);
      text.commit(out);
    }
    if (held > 0) {
      text.commit(putWordLine<kFormat>(text.reserve(kWordLineMax), word));
      ++words;
    }
  };
  if (numberFormat == 0) {
    convert.operator()<0>();
  } else if (numberFormat == 2) {
    convert.operator()<2>();
  } else {
    convert.operator()<1>();
  }
  tf::msgPrint(tf::strFormat("MCS file [%s] has [%ld] words/[%ld] bytes", input->path.c_str(), static_cast<long>(words),
                             static_cast<long>(bytes)),
               tf::kBlankBefore, tf::To::Both);
  tf::closeChannel(*input);
}

std::int32_t readDecBlock(tf::Channel& input, McsRecord& block) {
  if (input.eof()) return 0;
  std::int32_t stored = 0;
  std::uint8_t* out = block.data.data();
  auto takeByte = [&](std::uint64_t value) {
    out[stored++] = static_cast<std::uint8_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max()));
  };
  while (stored < block.count) {
    auto takeRun = [&](const char* text, std::size_t readable, std::size_t maxTokens) {
      const TokenRun run = byteTokenRuns(text, readable, maxTokens, out + stored);
      stored += static_cast<std::int32_t>(run.tokens);
      return run;
    };
    takePlainTokens<DecimalDigits>(input, static_cast<std::size_t>(block.count - stored), 1, kDecimalMax, takeByte,
                                   takeRun);
    if (stored == block.count) break;
    tf::xParseData(input, 2);
    if (inputExhausted(input)) break;
    out[stored++] = static_cast<std::uint8_t>(tf::parseDecimal(input.token()));
    if (input.eof()) break;  // that value ran up to the end of the input
  }
  if (stored < block.count) block.count = stored;
  return 1;
}

std::int32_t readLongBlock(tf::Channel& input, McsRecord& block, int numberFormat) {
  if (input.eof()) return 0;
  std::int32_t stored = 0;
  auto takeHex = [&](std::uint32_t word) { putWord(word, stored, block); };
  auto takeDecimal = [&](std::uint64_t value) {
    putWord(static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max())),
            stored, block);
  };
  auto takeDecimalRun = [&](const char* text, std::size_t readable, std::size_t maxTokens) {
    const TokenRun run = wordTokenBlocks(text, readable / kRunChars, maxTokens, block.data.data() + stored);
    stored += static_cast<std::int32_t>(4 * run.tokens);
    return run;
  };
  while (block.count - stored >= 4) {
    const auto room = static_cast<std::size_t>((block.count - stored) / 4);
    if (numberFormat == 0) takePlainTokens<HexDigits>(input, room, 8, 8, takeHex);
    else takePlainTokens<DecimalDigits>(input, room, 1, kDecimalMax, takeDecimal, takeDecimalRun);
    if (block.count - stored < 4) break;
    tf::xParseData(input, 2);
    if (inputExhausted(input)) break;
    putWord(numberFormat == 0 ? hexWord(input) : decimalWord(input), stored, block);
    if (input.eof()) break;  // that value ran up to the end of the input
  }
  if (stored < block.count) block.count = stored;
  return 1;
}

void convDec2Mcs(tf::Channel* input, tf::Channel& output) {
  tf::checkNull(input, "convDec2Mcs");
  openInput(*input);
  tf::msgPrint(
      tf::strFormat("Converting unsigned byte file [%s] to MCS format [%s]", input->path.c_str(), output.path.c_str()),
      tf::kBlankBefore, tf::To::Both);
  writeBlocksAsMcs(
      *input, output, [&](McsRecord& block) { return readDecBlock(*input, block); }, kHeldRecords);
}

void convLong2Mcs(tf::Channel* input, tf::Channel& output, int numberFormat) {
  tf::checkNull(input, "convLong2Mcs");
  openInput(*input);
  tf::msgPrint(tf::strFormat("Converting unsigned 32-bit hex file [%s] to MCS file [%s]", input->path.c_str(),
                             output.path.c_str()),
               tf::kBlankAround, tf::To::Both);
  writeBlocksAsMcs(
      *input, output, [&](McsRecord& block) { return readLongBlock(*input, block, numberFormat); }, kHeldRecords);
}

}  // namespace promwork
