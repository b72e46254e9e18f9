// Kernels of decimal digits: the value of a run of digits, the plain number
// tokens of the byte and word readers a block of characters at a time, and
// the digit characters of 32-bit values.
//
// Each kernel is a dispatcher that runs the form kernelLevel() says
// (common/kernels/level.h), with the result of its reference form, one
// character or value at a time, in tf::scalar (common/kernels/reference.h)
// for every input.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/kernels/helpers.h"

namespace tf {

/// The length of the run of decimal digits at the start of text[0, 16), at
/// most 16, and in `value` the number those digits spell. Reads text[0, 16).
std::size_t decimalRun16(const char* text, std::uint64_t& value);

/// What a token kernel took from its characters.
struct TokenRun {
  std::size_t consumed;   // characters, from the first
  std::size_t tokens;     // values stored
  std::size_t lineFeeds;  // line feeds among the consumed characters
};

/// The leading plain byte tokens of text[0, 64): white space, then one to
/// three decimal digits followed by white space, over and over. Stores the
/// low 8 bits of each token's value at out[0, tokens) (and may write the
/// rest of out[0, 32)) and consumes the tokens, the white space after each
/// and any white space after the last; stops in front of anything else (a
/// longer token, one that runs past text[64), other characters).
TokenRun byteTokens64(const char* text, std::uint8_t* out);

/// byteTokens64 over and over, each time on what the last left, while
/// text[0, readable) has 64 characters left and out[0, maxTokens) room for
/// 32 more tokens, until one takes nothing.
TokenRun byteTokenRuns(const char* text, std::size_t readable, std::size_t maxTokens, std::uint8_t* out);

/// The word reader's counterpart of byteTokens64 over text[0, 64 * blocks):
/// tokens of one to sixteen decimal digits, each stored as its value, at
/// most 4294967295, in four bytes with the least significant first at
/// out[0, 4 * maxTokens). Takes at most maxTokens (at least 1) tokens; after
/// the last of those only the one white-space character behind it is
/// consumed.
TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens, std::uint8_t* out);

/// lowDigitChars of values[0, n) into chars[0, n).
void lowDigitCharsOf(const std::uint32_t* values, std::size_t n, std::uint64_t* chars);

// The forms of decimalRun16 that the token scan of common/charinput.cpp
// inlines into its loop.

namespace words {

/// The number of leading bytes of a word of eight characters that hold
/// decimal digits; `digits` gets every byte's character minus '0' (the digit
/// values in the leading bytes).
inline unsigned leadingDigits(std::uint64_t chars, std::uint64_t& digits) {
  constexpr std::uint64_t kHighBits = kEveryByte * 0x80;
  digits = chars ^ (kEveryByte * '0');  // '0'..'9' become 0..9, every other byte more
  const std::uint64_t others = (((digits & (kEveryByte * 0x7F)) + kEveryByte * 0x76) | digits) & kHighBits;
  return others == 0 ? 8 : static_cast<unsigned>(std::countr_zero(others)) / 8;
}

/// The number spelt by the first n (1 to 8) digit bytes, the first the most
/// significant: neighbouring bytes are joined into pairs, then fours, then
/// eights.
inline std::uint64_t digitsValue(std::uint64_t digits, unsigned n) {
  digits <<= 8 * (8 - n);  // the digits to the top, zeros in front of them
  digits = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FFu;
  digits = (digits * 100 + (digits >> 16)) & 0x0000FFFF0000FFFFu;
  return (digits * 10000 + (digits >> 32)) & 0xFFFFFFFFu;
}

/// The eight decimal digits of a value below 100000000, zeros in front, as
/// digit values 0 to 9 in the bytes of a word, the first digit in the low
/// byte. Halves, quarters and eighths of the digits are split off in all
/// bytes at once with multiplications by reciprocals that are exact over the
/// range of each step.
inline std::uint64_t eightDigits(std::uint32_t value) {
  const std::uint64_t halves = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;  // below 10000 each
  const std::uint64_t hundreds = (halves * 10486) >> 20 & 0x0000007F0000007Fu;                   // x / 100
  const std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;                     // below 100 each
  const std::uint64_t tens = (quarters * 103) >> 10 & 0x000F000F000F000Fu;                       // x / 10
  return tens | (quarters - tens * 10) << 8;
}

inline constexpr std::array<std::uint64_t, 9> kPowersOf10 = {1,      10,      100,      1000,     10000,
                                                             100000, 1000000, 10000000, 100000000};

/// decimalRun16 eight characters at a time in a 64-bit word.
inline std::size_t decimalRun16(const char* text, std::uint64_t& value) {
  std::uint64_t digits = 0;
  const unsigned first = leadingDigits(loadBytes8(text), digits);
  if (first < 8) {
    value = first == 0 ? 0 : digitsValue(digits, first);
    return first;
  }
  value = digitsValue(digits, 8);
  const unsigned second = leadingDigits(loadBytes8(text + 8), digits);
  if (second > 0) value = value * kPowersOf10[second] + digitsValue(digits, second);
  return 8 + second;
}

}  // namespace words

/// The low eight decimal digits of a value (value % 100000000, zeros in
/// front) as characters in the bytes of a word, the first digit in the low
/// byte: the portable form of lowDigitCharsOf, for one value.
inline std::uint64_t lowDigitChars(std::uint32_t value) {
  return words::eightDigits(value % 100000000) + kEveryByte * '0';
}

#ifdef TF_SSE2_KERNELS
namespace sse2 {

/// The inverses of 5^m modulo 2^64: multiplying by one divides a multiple
/// of 5^m by 5^m exactly.
inline constexpr std::array<std::uint64_t, 17> kInversesOf5 = [] {
  std::array<std::uint64_t, 17> inverses{};
  std::uint64_t power = 1;
  for (std::size_t m = 0; m < inverses.size(); ++m, power *= 5) {
    std::uint64_t inverse = power;                               // right in the low three bits, as for every odd number
    for (int i = 0; i < 5; ++i) inverse *= 2 - power * inverse;  // each step doubles the right bits
    inverses[m] = inverse;
  }
  return inverses;
}();

/// The number spelt by the n (0 to 16) decimal digits at text[0, n), in one
/// register: the n digits and zeros behind them spell value * 10^(16 - n),
/// joined into pairs, fours and eights of digits by multiply-adds; shifting
/// out the 2^(16 - n) and multiplying by the inverse of 5^(16 - n) leaves the
/// value. Reads text[0, 16).
inline std::uint64_t leadingDigitsValue(const char* text, unsigned n) {
  const __m128i digits = _mm_sub_epi8(load(text), splat('0'));
  const __m128i run = _mm_and_si128(digits, leadingLanes(n));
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

/// decimalRun16: the length of the leading run, then its value.
inline std::size_t decimalRun16(const char* text, std::uint64_t& value) {
  const __m128i isDigit = inRange(load(text), '0', 10);
  const auto n = static_cast<unsigned>(std::countr_zero(~static_cast<std::uint32_t>(_mm_movemask_epi8(isDigit))));
  value = leadingDigitsValue(text, n);
  return n;
}

}  // namespace sse2
#endif

}  // namespace tf
