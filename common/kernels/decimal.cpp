// The forms of the decimal digit kernels: the reference forms, the SSE2
// forms with the SSSE3 forms of the token kernels after the SSE2 steps they
// share, and last the dispatchers that choose among them. The portable
// forms of decimalRun16 and lowDigitChars are in the header.
#include "common/kernels/decimal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "common/charinput.h"
#include "common/kernels/reference.h"

namespace tf {

std::size_t scalar::decimalRun16(const char* text, std::uint64_t& value) {
  value = 0;
  std::size_t n = 0;
  for (; n < 16 && static_cast<unsigned>(text[n] - '0') < 10u; ++n)
    value = value * 10 + static_cast<unsigned>(text[n] - '0');
  return n;
}

namespace {

// byteTokenRuns in every form: the form's byteTokens64, `step`, over and
// over.
template <TokenRun (*step)(const char*, std::uint8_t*)>
[[gnu::always_inline]] inline TokenRun repeatByteTokens(const char* text, std::size_t readable, std::size_t maxTokens,
                                                        std::uint8_t* out) {
  TokenRun taken{0, 0, 0};
  while (readable - taken.consumed >= 64 && maxTokens - taken.tokens >= 32) {
    const TokenRun run = step(text + taken.consumed, out + taken.tokens);
    if (run.consumed == 0) break;
    taken.consumed += run.consumed;
    taken.tokens += run.tokens;
    taken.lineFeeds += run.lineFeeds;
  }
  return taken;
}

}  // namespace

namespace scalar {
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
    for (; k < size && isBlank(static_cast<unsigned char>(text[k])); ++k)
      if (text[k] == '\n') ++lineFeeds;
    taken.consumed = k;
    taken.lineFeeds = lineFeeds;
    const std::size_t start = k;
    std::uint64_t value = 0;
    for (; k < size && k - start <= maxDigits && static_cast<unsigned>(text[k] - '0') < 10u; ++k)
      value = value * 10 + static_cast<unsigned>(text[k] - '0');
    if (k == start || k - start > maxDigits || k == size || !isBlank(static_cast<unsigned char>(text[k]))) return taken;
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
  return repeatByteTokens<byteTokens64>(text, readable, maxTokens, out);
}

TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens, std::uint8_t* out) {
  return plainTokens(text, 64 * blocks, 16, maxTokens, [&](std::size_t i, std::uint64_t value) {
    storeBytes4(out + 4 * i, static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu)));
  });
}

}  // namespace scalar

void scalar::lowDigitCharsOf(const std::uint32_t* values, std::size_t n, std::uint64_t* chars) {
  for (std::size_t i = 0; i < n; ++i) chars[i] = lowDigitChars(values[i]);
}

#ifdef TF_SSE2_KERNELS
namespace sse2 {
namespace {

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
  return repeatByteTokens<byteTokensVector<Steps>>(text, readable, maxTokens, out);
}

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
      const __m128i run = _mm_and_si128(load(digits + end), trailingLanes(length));
      storeBytes4(out + 4 * n++,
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

// The token kernels with the SSE2 steps.
TokenRun byteTokens64(const char* text, std::uint8_t* out) { return byteTokensVector<Sse2Steps>(text, out); }

TokenRun byteTokenRuns(const char* text, std::size_t readable, std::size_t maxTokens, std::uint8_t* out) {
  return byteTokenRunsVector<Sse2Steps>(text, readable, maxTokens, out);
}

TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens, std::uint8_t* out) {
  return wordTokens<Sse2Steps>(text, blocks, maxTokens, out);
}

#ifdef TF_CPU_KERNELS
namespace ssse3 {

// For each pattern of token ends in eight lanes, the byte shuffle that
// gathers the values of those lanes at the front, and how many there are.
struct EndGather {
  std::uint8_t lanes[8];
  std::uint32_t count;
};

constexpr std::array<EndGather, 256> kEndGathers = byteTable<EndGather>([](unsigned pattern) {
  EndGather gather{};
  for (std::uint8_t& lane : gather.lanes) lane = 0x80;  // a zero
  for (std::uint8_t lane = 0; lane < 8; ++lane)
    if ((pattern >> lane & 1) != 0) gather.lanes[gather.count++] = lane;
  return gather;
});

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

[[gnu::target("ssse3,popcnt")]] TokenRun byteTokenRuns(const char* text, std::size_t readable, std::size_t maxTokens,
                                                       std::uint8_t* out) {
  return byteTokenRunsVector<Ssse3Steps>(text, readable, maxTokens, out);
}

[[gnu::target("ssse3,popcnt")]] TokenRun byteTokens64(const char* text, std::uint8_t* out) {
  return byteTokensVector<Ssse3Steps>(text, out);
}

[[gnu::target("ssse3,popcnt")]] TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens,
                                                         std::uint8_t* out) {
  return wordTokens<Ssse3Steps>(text, blocks, maxTokens, out);
}

}  // namespace ssse3
#endif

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
  return _mm_add_epi8(_mm_or_si128(tens, _mm_slli_epi16(ones, 8)), splat('0'));
}

// lowDigitChars of values[0, 4) into chars[0, 4), the four at once.
inline void lowDigitChars4(const std::uint32_t* values, std::uint64_t* chars) {
  const __m128i v = load(values);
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
  store(chars, digitPairChars(_mm_unpacklo_epi8(pairs, zero)));
  store(chars + 2, digitPairChars(_mm_unpackhi_epi8(pairs, zero)));
}

void lowDigitCharsOf(const std::uint32_t* values, std::size_t n, std::uint64_t* chars) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) lowDigitChars4(values + i, chars + i);
  scalar::lowDigitCharsOf(values + i, n - i, chars + i);
}

}  // namespace
}  // namespace sse2
#endif

// The dispatchers.

std::size_t decimalRun16(const char* text, std::uint64_t& value) {
  return runSse2Form(TF_SSE2_FORM(sse2::decimalRun16), words::decimalRun16, text, value);
}

TokenRun byteTokens64(const char* text, std::uint8_t* out) {
  return runLevelForm(TF_CPU_FORM(sse2::ssse3::byteTokens64), TF_SSE2_FORM(sse2::byteTokens64), scalar::byteTokens64,
                      text, out);
}

TokenRun byteTokenRuns(const char* text, std::size_t readable, std::size_t maxTokens, std::uint8_t* out) {
  return runLevelForm(TF_CPU_FORM(sse2::ssse3::byteTokenRuns), TF_SSE2_FORM(sse2::byteTokenRuns), scalar::byteTokenRuns,
                      text, readable, maxTokens, out);
}

TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens, std::uint8_t* out) {
  return runLevelForm(TF_CPU_FORM(sse2::ssse3::wordTokenBlocks), TF_SSE2_FORM(sse2::wordTokenBlocks),
                      scalar::wordTokenBlocks, text, blocks, maxTokens, out);
}

void lowDigitCharsOf(const std::uint32_t* values, std::size_t n, std::uint64_t* chars) {
  return runSse2Form(TF_SSE2_FORM(sse2::lowDigitCharsOf), scalar::lowDigitCharsOf, values, n, chars);
}

}  // namespace tf
