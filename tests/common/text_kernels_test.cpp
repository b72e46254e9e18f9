#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/simd.h"
#include "common/text_kernels.h"

namespace {

constexpr char kHexChars[] = "0123456789abcdefABCDEF";

bool isHexDigit(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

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
  std::vector<std::uint8_t> fast(pairs + 1, 0xA5), reference(pairs + 1, 0xA5);
  const std::size_t decoded = tf::scalar::decodeHexPairs(text, pairs, reference.data());
  EXPECT_EQ(tf::decodeHexPairs(text, pairs, fast.data()), decoded) << what;
  EXPECT_EQ(fast, reference) << what;
  for (std::size_t i = decoded; i < reference.size(); ++i) EXPECT_EQ(reference[i], 0xA5) << what << " at " << i;
  return decoded;
}

// decodeHexPairsSum with both forms, the text readable to text[readable):
// the same count, bytes and sum, and the sum is that of the bytes.
std::size_t decodeSumBoth(const char* text, std::size_t pairs, std::size_t readable, const std::string& what) {
  std::vector<std::uint8_t> fast(pairs + 8, 0xA5), reference(pairs + 8, 0xA5);
  std::uint64_t fastSum = 1, referenceSum = 2;
  const std::size_t decoded = tf::scalar::decodeHexPairsSum(text, pairs, readable, reference.data(), referenceSum);
  EXPECT_EQ(decoded, tf::scalar::decodeHexPairs(text, pairs, fast.data())) << what;
  EXPECT_EQ(tf::decodeHexPairsSum(text, pairs, readable, fast.data(), fastSum), decoded) << what;
  EXPECT_TRUE(std::equal(fast.begin(), fast.begin() + decoded, reference.begin())) << what;
  EXPECT_EQ(fastSum, referenceSum) << what;
  EXPECT_EQ(referenceSum, tf::scalar::byteSum(reference.data(), decoded)) << what;
  return decoded;
}

std::string encodeBoth(const std::uint8_t* bytes, std::size_t n, bool upper, const std::string& what) {
  std::string fast(2 * n + 1, '#'), reference(2 * n + 1, '#');
  tf::encodeHexPairs(bytes, n, fast.data(), upper);
  tf::scalar::encodeHexPairs(bytes, n, reference.data(), upper);
  EXPECT_EQ(fast, reference) << what;
  EXPECT_EQ(reference.back(), '#') << what;
  reference.pop_back();
  return reference;
}

std::string showBoth(const std::uint8_t* bytes, std::size_t n, const std::string& what) {
  std::string fast(n + 1, '#'), reference(n + 1, '#');
  tf::showChars(bytes, n, fast.data());
  tf::scalar::showChars(bytes, n, reference.data());
  EXPECT_EQ(fast, reference) << what;
  EXPECT_EQ(reference.back(), '#') << what;
  reference.pop_back();
  return reference;
}

TEST(TextKernels, VectorFormsRunUnlessPortable) {
#ifdef TF_SSE2_KERNELS
  const char* portable = std::getenv("PROMTOOLS_PORTABLE");
  EXPECT_EQ(tf::vectorKernelsActive(), portable == nullptr || std::string(portable) != "1");
#else
  EXPECT_FALSE(tf::vectorKernelsActive());
#endif
}

// Random inputs of every length up to 200 at every alignment: mostly hex
// digits with a rare other character, random bytes, and text with newlines.
TEST(TextKernels, FastFormsMatchTheReferenceOnRandomInput) {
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
      EXPECT_EQ(tf::findNonHex(h.text(), length), tf::scalar::findNonHex(h.text(), length)) << what;
      encodeBoth(b.bytes(), length, true, what);
      encodeBoth(b.bytes(), length, false, what);
      showBoth(b.bytes(), length, what);
      EXPECT_EQ(tf::byteSum(b.bytes(), length), tf::scalar::byteSum(b.bytes(), length)) << what;
      EXPECT_EQ(tf::popcountBytes(b.bytes(), length), tf::scalar::popcountBytes(b.bytes(), length)) << what;
      EXPECT_EQ(tf::countNewlines(l.text(), length), tf::scalar::countNewlines(l.text(), length)) << what;
    }
  }
}

// Each of the 256 characters at each position of 40 valid pairs (a whole
// vector block and a partial one): the first pair holding it is the first
// bad one unless it is a digit.
TEST(TextKernels, EveryCharacterAtEveryPosition) {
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

TEST(TextKernels, DigitValues) {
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
TEST(TextKernels, EveryByteValue) {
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
TEST(TextKernels, LongRunsDoNotWrapCounters) {
  const std::size_t n = 255 * 16 * 3 + 7;
  const std::vector<std::uint8_t> ones(n, 0xFF);
  const std::string newlines(n, '\n');
  EXPECT_EQ(tf::byteSum(ones.data(), n), 255u * n);
  EXPECT_EQ(tf::popcountBytes(ones.data(), n), 8u * n);
  EXPECT_EQ(tf::countNewlines(newlines.data(), n), n);
  EXPECT_EQ(tf::scalar::countNewlines(newlines.data(), n), n);
}

TEST(TextKernels, EncodeThenDecodeGivesTheBytesBack) {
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
TEST(TextKernels, EncodeWithSumMatchesEncodeAndSum) {
  std::mt19937 random(11);
  for (std::size_t length = 0; length <= 80; ++length) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      const std::string what = "length " + std::to_string(length) + " offset " + std::to_string(offset);
      std::string bytes(length, '\0');
      for (auto& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
      const Placed placed(bytes, offset);
      const std::string digits = encodeBoth(placed.bytes(), length, true, what);
      const std::uint64_t sum = tf::scalar::byteSum(placed.bytes(), length);
      std::string fast(2 * length + 1, '#'), reference(2 * length + 1, '#');
      EXPECT_EQ(tf::encodeHexPairsSum(placed.bytes(), length, fast.data()), sum) << what;
      EXPECT_EQ(tf::scalar::encodeHexPairsSum(placed.bytes(), length, reference.data()), sum) << what;
      EXPECT_EQ(fast, digits + '#') << what;
      EXPECT_EQ(reference, digits + '#') << what;
    }
  }
}

}  // namespace
