#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/kernels/bytes.h"
#include "common/kernels/decimal.h"
#include "common/kernels/hex_digits.h"
#include "common/kernels/level.h"
#include "common/kernels/reference.h"

namespace {

constexpr char kHexChars[] = "0123456789abcdefABCDEF";

bool isHexDigit(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The results the kernels must give, written here apart from both of their
// forms: at the portable level the dispatcher runs the reference form, and
// a comparison of the two would compare that form with itself. Every
// dispatched form and every reference form is held against these.
namespace oracle {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

std::size_t decodeHexPairs(const char* text, std::size_t pairs, std::uint8_t* out) {
  std::size_t i = 0;
  for (; i < pairs && isHexDigit(text[2 * i]) && isHexDigit(text[2 * i + 1]); ++i)
    out[i] = static_cast<std::uint8_t>(16 * digitValue(text[2 * i]) + digitValue(text[2 * i + 1]));
  return i;
}

void encodeHexPairs(const std::uint8_t* bytes, std::size_t n, char* out, bool upper) {
  char pair[3];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(pair, sizeof pair, upper ? "%02X" : "%02x", bytes[i]);
    std::memcpy(out + 2 * i, pair, 2);
  }
}

void showChars(const std::uint8_t* bytes, std::size_t n, char* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = bytes[i] >= ' ' && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
}

std::uint64_t byteSum(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += bytes[i];
  return sum;
}

std::uint64_t popcountBytes(const std::uint8_t* bytes, std::size_t n) {
  std::uint64_t ones = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (int bit = 0; bit < 8; ++bit) ones += bytes[i] >> bit & 1;
  return ones;
}

std::size_t countNewlines(const char* text, std::size_t n) {
  return static_cast<std::size_t>(std::count(text, text + n, '\n'));
}

std::size_t findNonHex(const char* text, std::size_t n) {
  return static_cast<std::size_t>(std::find_if(text, text + n, [](char c) { return !isHexDigit(c); }) - text);
}

}  // namespace oracle

// A copy of the bytes at `offset` in a heap block that ends right after
// them, so that a read past the end is caught by the sanitizer build.
struct Placed {
  std::vector<char> block;
  std::size_t offset;
  Placed(const std::string& bytes, std::size_t at) : block(at + bytes.size()), offset(at) {
    if (!bytes.empty()) std::memcpy(block.data() + at, bytes.data(), bytes.size());
  }
  const char* text() const { return block.data() + offset; }
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(text()); }
};

// Decodes with both forms into buffers filled with a marker; checks the
// results, the bytes written and that nothing after them was written.
// Returns the number of pairs decoded.
std::size_t decodeBoth(const char* text, std::size_t pairs, const std::string& what) {
  std::vector<std::uint8_t> fast(pairs + 1, 0xA5), plain(pairs + 1, 0xA5), reference(pairs + 1, 0xA5);
  const std::size_t decoded = oracle::decodeHexPairs(text, pairs, reference.data());
  EXPECT_EQ(tf::decodeHexPairs(text, pairs, fast.data()), decoded) << what;
  EXPECT_EQ(tf::scalar::decodeHexPairs(text, pairs, plain.data()), decoded) << what;
  EXPECT_EQ(fast, reference) << what;
  EXPECT_EQ(plain, reference) << what;
  for (std::size_t i = decoded; i < reference.size(); ++i) EXPECT_EQ(reference[i], 0xA5) << what << " at " << i;
  return decoded;
}

// decodeHexPairsSum with both forms, the text readable to text[readable):
// the same count, bytes and sum, and the sum is that of the bytes.
std::size_t decodeSumBoth(const char* text, std::size_t pairs, std::size_t readable, const std::string& what) {
  std::vector<std::uint8_t> fast(pairs + 8, 0xA5), plain(pairs + 8, 0xA5), reference(pairs + 8, 0xA5);
  std::uint64_t fastSum = 1, plainSum = 2;
  const std::size_t decoded = oracle::decodeHexPairs(text, pairs, reference.data());
  const std::uint64_t referenceSum = oracle::byteSum(reference.data(), decoded);
  EXPECT_EQ(tf::decodeHexPairsSum(text, pairs, readable, fast.data(), fastSum), decoded) << what;
  EXPECT_EQ(tf::scalar::decodeHexPairsSum(text, pairs, readable, plain.data(), plainSum), decoded) << what;
  EXPECT_TRUE(std::equal(fast.begin(), fast.begin() + decoded, reference.begin())) << what;
  EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + decoded, reference.begin())) << what;
  EXPECT_EQ(fastSum, referenceSum) << what;
  EXPECT_EQ(plainSum, referenceSum) << what;
  return decoded;
}

std::string encodeBoth(const std::uint8_t* bytes, std::size_t n, bool upper, const std::string& what) {
  std::string fast(2 * n + 1, '#'), plain(2 * n + 1, '#'), reference(2 * n + 1, '#');
  tf::encodeHexPairs(bytes, n, fast.data(), upper);
  tf::scalar::encodeHexPairs(bytes, n, plain.data(), upper);
  oracle::encodeHexPairs(bytes, n, reference.data(), upper);
  EXPECT_EQ(fast, reference) << what;
  EXPECT_EQ(plain, reference) << what;
  EXPECT_EQ(reference.back(), '#') << what;
  reference.pop_back();
  return reference;
}

std::string showBoth(const std::uint8_t* bytes, std::size_t n, const std::string& what) {
  std::string fast(n + 1, '#'), plain(n + 1, '#'), reference(n + 1, '#');
  tf::showChars(bytes, n, fast.data());
  tf::scalar::showChars(bytes, n, plain.data());
  oracle::showChars(bytes, n, reference.data());
  EXPECT_EQ(fast, reference) << what;
  EXPECT_EQ(plain, reference) << what;
  EXPECT_EQ(reference.back(), '#') << what;
  reference.pop_back();
  return reference;
}

// A kernel's result from its dispatched form and its reference form, both
// held against the oracle.
#define EXPECT_BOTH_FORMS(kernel, ...)                                           \
  do {                                                                           \
    const auto expected = oracle::kernel(__VA_ARGS__);                           \
    EXPECT_EQ(tf::kernel(__VA_ARGS__), expected) << what << " " #kernel;         \
    EXPECT_EQ(tf::scalar::kernel(__VA_ARGS__), expected) << what << " " #kernel; \
  } while (false)

// Random inputs of every length up to 200 at every alignment: mostly hex
// digits with a rare other character, random bytes, and text with newlines.
TEST(HexAndByteKernels, FastFormsMatchTheReferenceOnRandomInput) {
  std::mt19937 random(20261216);
  auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  for (std::size_t length = 0; length <= 200; ++length) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const std::string what = "length " + std::to_string(length) + " offset " + std::to_string(offset);
      std::string hex(length, '0'), bytes(length, '\0'), lines(length, '\0');
      for (std::size_t i = 0; i < length; ++i) {
        hex[i] = below(150) == 0 ? static_cast<char>(below(256)) : kHexChars[below(sizeof kHexChars - 1)];
        bytes[i] = static_cast<char>(below(256));
        lines[i] = below(4) == 0 ? '\n' : static_cast<char>(below(256));
      }
      const Placed h(hex, offset), b(bytes, offset), l(lines, offset);
      decodeBoth(h.text(), length / 2, what);
      // Read up to the end of the text, and with 16 more characters that
      // are no part of the pairs.
      decodeSumBoth(h.text(), length / 2, length, what);
      const std::string more = hex + std::string(16, kHexChars[below(sizeof kHexChars - 1)]);
      const Placed m(more, offset);
      decodeSumBoth(m.text(), length / 2, more.size(), what + " with slack");
      // Slack that is no hex text (a record's line end, say) is no error.
      std::string junk = hex;
      for (int k = 0; k < 16; ++k) junk += static_cast<char>(below(256));
      const Placed j(junk, offset);
      decodeSumBoth(j.text(), length / 2, junk.size(), what + " with other slack");
      EXPECT_BOTH_FORMS(findNonHex, h.text(), length);
      encodeBoth(b.bytes(), length, true, what);
      encodeBoth(b.bytes(), length, false, what);
      showBoth(b.bytes(), length, what);
      EXPECT_BOTH_FORMS(byteSum, b.bytes(), length);
      EXPECT_BOTH_FORMS(popcountBytes, b.bytes(), length);
      EXPECT_BOTH_FORMS(countNewlines, l.text(), length);
    }
  }
}

// Each of the 256 characters at each position of 40 valid pairs (a whole
// vector block and a partial one): the first pair holding it is the first
// bad one unless it is a digit.
TEST(HexAndByteKernels, EveryCharacterAtEveryPosition) {
  const std::string digits = "0123456789ABCDEFabcdef0123456789abcdefABCDEF0123456789aBcDeF0123456789AbCdEf0f9E";
  ASSERT_EQ(digits.size(), 80u);
  for (int c = 0; c < 256; ++c) {
    for (std::size_t at = 0; at < digits.size(); ++at) {
      std::string text = digits;
      text[at] = static_cast<char>(c);
      const std::string what = "character " + std::to_string(c) + " at " + std::to_string(at);
      const Placed placed(text, 0);
      EXPECT_EQ(decodeBoth(placed.text(), 40, what), isHexDigit(c) ? 40 : at / 2) << what;
      // Pairs ending inside a block: a character after them is read but
      // does not count.
      for (std::size_t pairs : {40, 37, 35, 20, 3})
        EXPECT_EQ(decodeSumBoth(placed.text(), pairs, 80, what), isHexDigit(c) || at >= 2 * pairs ? pairs : at / 2)
            << what << " pairs " << pairs;
      EXPECT_EQ(tf::findNonHex(placed.text(), 80), isHexDigit(c) ? 80 : at) << what;
      EXPECT_EQ(tf::scalar::findNonHex(placed.text(), 80), isHexDigit(c) ? 80 : at) << what;
    }
  }
}

TEST(HexAndByteKernels, DigitValues) {
  const std::string text = "00090A0F10901FF0a0f0afFAfF7e";
  std::uint8_t reference[14];
  const std::uint8_t expected[14] = {0x00, 0x09, 0x0A, 0x0F, 0x10, 0x90, 0x1F,
                                     0xF0, 0xA0, 0xF0, 0xAF, 0xFA, 0xFF, 0x7E};
  ASSERT_EQ(tf::scalar::decodeHexPairs(text.data(), 14, reference), 14u);
  EXPECT_EQ(std::memcmp(reference, expected, 14), 0);
  // Three copies: 16-pair vector blocks and a partial one.
  const std::string twice = text + text + text;
  std::uint8_t longer[42];
  ASSERT_EQ(tf::decodeHexPairs(twice.data(), 42, longer), 42u);
  for (int copy = 0; copy < 3; ++copy) EXPECT_EQ(std::memcmp(longer + 14 * copy, expected, 14), 0) << copy;
}

// Every byte value, in a run long enough for several vector blocks.
TEST(HexAndByteKernels, EveryByteValue) {
  std::vector<std::uint8_t> bytes(256);
  for (int b = 0; b < 256; ++b) bytes[b] = static_cast<std::uint8_t>(b);
  std::string upper, lower;
  char pair[3];
  for (int b = 0; b < 256; ++b) {
    std::snprintf(pair, sizeof pair, "%02X", b);
    upper += pair;
    std::snprintf(pair, sizeof pair, "%02x", b);
    lower += pair;
  }
  EXPECT_EQ(encodeBoth(bytes.data(), 256, true, "upper"), upper);
  EXPECT_EQ(encodeBoth(bytes.data(), 256, false, "lower"), lower);
  std::string shown(256, '.');
  for (int b = 0x20; b <= 0x7E; ++b) shown[b] = static_cast<char>(b);
  EXPECT_EQ(showBoth(bytes.data(), 256, "shown"), shown);
  for (auto sum : {tf::byteSum(bytes.data(), 256), tf::scalar::byteSum(bytes.data(), 256)}) EXPECT_EQ(sum, 32640u);
  for (auto ones : {tf::popcountBytes(bytes.data(), 256), tf::scalar::popcountBytes(bytes.data(), 256)})
    EXPECT_EQ(ones, 1024u);
}

// Long runs of the largest per-byte values: the block counters must be
// summed before they wrap.
TEST(HexAndByteKernels, LongRunsDoNotWrapCounters) {
  const std::size_t n = 255 * 16 * 3 + 7;
  const std::vector<std::uint8_t> ones(n, 0xFF);
  const std::string newlines(n, '\n');
  EXPECT_EQ(tf::byteSum(ones.data(), n), 255u * n);
  EXPECT_EQ(tf::popcountBytes(ones.data(), n), 8u * n);
  EXPECT_EQ(tf::countNewlines(newlines.data(), n), n);
  EXPECT_EQ(tf::scalar::countNewlines(newlines.data(), n), n);
}

TEST(HexAndByteKernels, EncodeThenDecodeGivesTheBytesBack) {
  std::mt19937 random(7);
  for (std::size_t length = 0; length <= 200; ++length) {
    std::vector<std::uint8_t> bytes(length), back(length + 1, 0);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    for (bool upper : {true, false}) {
      std::string text(2 * length, '\0');
      tf::encodeHexPairs(bytes.data(), length, text.data(), upper);
      ASSERT_EQ(tf::decodeHexPairs(text.data(), length, back.data()), length) << length;
      EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(length)), bytes)
          << length << (upper ? " upper" : " lower");
      EXPECT_EQ(tf::findNonHex(text.data(), text.size()), text.size());
    }
  }
}

// Encoding with the sum: the digits of encodeHexPairs (upper case) and the
// sum of byteSum, for every length up to 80 at every alignment (blocks of
// 16, the step of 8 and the last bytes one at a time).
TEST(HexAndByteKernels, EncodeWithSumMatchesEncodeAndSum) {
  std::mt19937 random(11);
  for (std::size_t length = 0; length <= 80; ++length) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const std::string what = "length " + std::to_string(length) + " offset " + std::to_string(offset);
      std::string bytes(length, '\0');
      for (auto& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
      const Placed placed(bytes, offset);
      const std::string digits = encodeBoth(placed.bytes(), length, true, what);
      const std::uint64_t sum = oracle::byteSum(placed.bytes(), length);
      std::string fast(2 * length + 1, '#'), reference(2 * length + 1, '#');
      EXPECT_EQ(tf::encodeHexPairsSum(placed.bytes(), length, fast.data()), sum) << what;
      EXPECT_EQ(tf::scalar::encodeHexPairsSum(placed.bytes(), length, reference.data()), sum) << what;
      EXPECT_EQ(fast, digits + '#') << what;
      EXPECT_EQ(reference, digits + '#') << what;
    }
  }
}

// The digit kernels against their reference forms (at the portable level
// the word-at-a-time forms): every character at every position of a run, on
// edge cases and random text made mostly of digits, so that runs of every
// length occur.
TEST(DigitKernels, MatchTheirReferenceForms) {
  std::vector<std::string> texts = {"0000000000000000", "9999999999999999",  "1234567890123456", "18446744073709551615",
                                    "4294967295 42949", "00000000 FFFFFFFF", "fFaAcC09 x",       "DEADBEEF",
                                    "0123456789abcdef", "ABCDEFGHIJKLMNOP",  "00000000000000009"};
  std::mt19937 random(5);
  const std::string alphabet = "0123456789abcdefABCDEF";
  for (int i = 0; i < 20000; ++i) {
    std::string text(17, ' ');
    for (char& c : text)
      c = random() % 8 ? alphabet[random() % (i % 2 ? 10 : alphabet.size())] : static_cast<char>(random());
    texts.push_back(text);
  }
  // Each byte value in each position after a run of digits.
  for (int at = 0; at < 16; ++at)
    for (int c = 0; c < 256; ++c) {
      std::string text = "7777777777777777A";
      text[static_cast<std::size_t>(at)] = static_cast<char>(c);
      texts.push_back(text);
    }
  for (std::string text : texts) {
    text.resize(std::max<std::size_t>(text.size(), 16), ' ');
    std::uint64_t value = 1, reference = 2;
    ASSERT_EQ(tf::decimalRun16(text.data(), value), tf::scalar::decimalRun16(text.data(), reference)) << text;
    EXPECT_EQ(value, reference) << text;
    std::uint32_t word = 1, referenceWord = 1;
    ASSERT_EQ(tf::hexWord8(text.data(), word), tf::scalar::hexWord8(text.data(), referenceWord)) << text;
    EXPECT_EQ(word, referenceWord) << text;
  }
  std::uint32_t word = 0;
  ASSERT_TRUE(tf::hexWord8("fFaAcC09", word));
  EXPECT_EQ(word, 0xFFAACC09u);
  std::uint64_t value = 0;
  EXPECT_EQ(tf::decimalRun16("4294967295 42949", value), 10u);
  EXPECT_EQ(value, 4294967295u);
}

// The 64-character byte token kernel against its reference form, on text
// made of short and long digit runs and every kind of white space, with
// other characters here and there.
TEST(DigitKernels, ByteTokensMatchTheirReferenceForm) {
  std::uint8_t out[32] = {};
  const tf::TokenRun taken =
      tf::byteTokens64("255 256 7\n1234 9 8 7 6 5 4 3 2 1 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6", out);
  EXPECT_EQ(taken.consumed, 10u);
  EXPECT_EQ(taken.tokens, 3u);
  EXPECT_EQ(taken.lineFeeds, 1u);
  EXPECT_EQ(out[0], 255);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 7);
  // At the portable level these kernels run their reference forms, and
  // there is nothing to compare them with.
  if (tf::kernelLevel() == tf::KernelLevel::Portable)
    GTEST_SKIP() << "the portable level runs the reference forms of the token kernels";
  std::vector<std::string> texts = {"1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 ",
                                    "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 ",
                                    "255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 ",
                                    "12 34 56 78 90 12 34 56 78 90 12 34 56 78 90 12 34 56 78 90 12 3",
                                    "255 0 17\r\n99 100 1 2 3 4 5 6 7 8",
                                    "1234 5 6 7 8 9 1",
                                    "1 2 3 4 5 6 7 8 9 10 11 1234 5 6",
                                    "1 2 3 4 5 6 7 12x 3 4 5 6 7 8 9 ",
                                    "                                ",
                                    "\n\n\n\n1\n2\n3\n4\n5\n6\n7\n8\n9\n0\n",
                                    "999 998\t997\f99\v",
                                    "1 22 333 4444 55",
                                    "0 1 2 3 4 5 6 78 9 10 11 12 13 1",
                                    "0 1 2 3 4 5 6 7 9 10 11 12 13 14",
                                    "0 1 2 3 4 5 6 7 9 10 11 12 13 1 "};
  std::mt19937 random(7);
  const std::string alphabet = "0123456789    \n\r\t";  // tokens of one to three digits most often
  for (int i = 0; i < 50000; ++i) {
    std::string text(64, ' ');
    for (char& c : text)
      c = random() % 64 ? alphabet[random() % (i % 2 ? 14 : alphabet.size())] : static_cast<char>(random());
    texts.push_back(text);
  }
  for (std::string text : texts) {
    text.resize(std::max<std::size_t>(text.size(), 64), ' ');
    std::uint8_t out[32] = {}, reference[32] = {};
    const tf::TokenRun taken = tf::byteTokens64(text.data(), out);
    const tf::TokenRun expected = tf::scalar::byteTokens64(text.data(), reference);
    ASSERT_EQ(taken.consumed, expected.consumed) << text;
    ASSERT_EQ(taken.tokens, expected.tokens) << text;
    EXPECT_EQ(taken.lineFeeds, expected.lineFeeds) << text;
    EXPECT_TRUE(std::equal(out, out + taken.tokens, reference)) << text;
  }
  // Runs of calls over longer text, with room for fewer tokens at times.
  for (std::size_t i = 0; i + 4 < texts.size(); i += 3) {
    const std::string text = texts[i] + texts[i + 1] + texts[i + 2] + texts[i + 3];
    const std::size_t maxTokens = i % 2 ? 160 : 31 + i % 64;
    std::vector<std::uint8_t> out(maxTokens), reference(maxTokens);
    const tf::TokenRun taken = tf::byteTokenRuns(text.data(), text.size(), maxTokens, out.data());
    const tf::TokenRun expected = tf::scalar::byteTokenRuns(text.data(), text.size(), maxTokens, reference.data());
    ASSERT_EQ(taken.consumed, expected.consumed) << text;
    ASSERT_EQ(taken.tokens, expected.tokens) << text;
    EXPECT_EQ(taken.lineFeeds, expected.lineFeeds) << text;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(taken.tokens), reference.begin()))
        << text;
  }
}

// The word token kernel against its reference form, over one to four
// blocks of 64 characters with any token limit: tokens of every length up
// to and past sixteen digits, values past 32 bits, signs, and tokens across
// the blocks and past their end.
TEST(DigitKernels, WordTokensMatchTheirReferenceForm) {
  std::uint8_t out[128] = {};
  const tf::TokenRun taken = tf::wordTokenBlocks(
      "4294967296 1234567890123456\n12345678901234567 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2", 1, 32, out);
  EXPECT_EQ(taken.consumed, 28u);
  EXPECT_EQ(taken.tokens, 2u);
  EXPECT_EQ(taken.lineFeeds, 1u);
  const std::uint8_t expected[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(out, out + 8, expected));
  // A token limit consumes the white space right behind the last token only.
  const tf::TokenRun limited =
      tf::wordTokenBlocks("7\n\n8 9 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2", 1, 1, out);
  EXPECT_EQ(limited.consumed, 2u);
  EXPECT_EQ(limited.tokens, 1u);
  EXPECT_EQ(limited.lineFeeds, 1u);
  EXPECT_EQ(out[0], 7);
  // At the portable level these kernels run their reference forms, and
  // there is nothing to compare them with.
  if (tf::kernelLevel() == tf::KernelLevel::Portable)
    GTEST_SKIP() << "the portable level runs the reference forms of the token kernels";
  std::vector<std::string> texts = {
      "4294967295 4294967296 0 00000000000000004294967295 18446744073709551615 1\r\n",
      "1234567890123456 12345678901234567 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
      "9999999999999999\n9999999999999999\n9999999999999999\n999999999999999 12345678901234567890",
      "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0",
      "7 - 5 -5 8\t9\v10\f11",
      "123456789 123456789 123456789 123456789 123456789 123456789 12 4294967295999",
      "123456789 123456789 123456789 123456789 123456789 123456789 123 42949672959",
      "                                                               1 2",
      "12x 3 4",
      std::string(60, ' ') + std::string(100, '5') + " 1 2 3",
      std::string(63, ' ') + "1" + std::string(63, ' ') + "2 3"};
  std::mt19937 random(9);
  for (int i = 0; i < 30000; ++i) {
    std::string text;
    const std::size_t size = 64 * (1 + random() % 4);
    while (text.size() < size) {
      const unsigned length = random() % 4 == 0 ? 1 + random() % 20 : 8 + random() % 3;
      for (unsigned d = 0; d < length; ++d) text += static_cast<char>('0' + random() % 10);
      const unsigned pick = random() % 256;
      text += pick == 0 ? static_cast<char>(random()) : " \n\r\t "[pick % 5];
    }
    text.resize(size);
    texts.push_back(text);
  }
  std::size_t limitPick = 0;
  for (std::string text : texts) {
    text.resize((text.size() + 63) / 64 * 64, ' ');
    const std::size_t blocks = text.size() / 64;
    const std::size_t maxTokens = ++limitPick % 3 == 0 ? 1 + limitPick % 13 : 64 * blocks;
    std::vector<std::uint8_t> out(4 * maxTokens), reference(4 * maxTokens);
    const tf::TokenRun taken = tf::wordTokenBlocks(text.data(), blocks, maxTokens, out.data());
    const tf::TokenRun expected = tf::scalar::wordTokenBlocks(text.data(), blocks, maxTokens, reference.data());
    ASSERT_EQ(taken.consumed, expected.consumed) << text;
    ASSERT_EQ(taken.tokens, expected.tokens) << text;
    EXPECT_EQ(taken.lineFeeds, expected.lineFeeds) << text;
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 4 * static_cast<std::ptrdiff_t>(taken.tokens), reference.begin()))
        << text;
  }
}

}  // namespace
