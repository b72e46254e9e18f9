// The fast text kernels against their reference forms on arbitrary input.
// The first byte picks a starting offset (alignment) and the case of the
// digits; the rest is both the text and the bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/kernels/reference.h"
#include "fuzz_support.h"

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::skipWhereReferenceFormsRun("the hex and byte kernels");
  if (size == 0) return 0;
  const bool upper = (data[0] & 0x80) != 0;
  const std::size_t skip = std::min<std::size_t>(data[0] & 0x0F, size - 1);
  // An exact-size copy, so that reads past the end are caught.
  const std::vector<std::uint8_t> input(data + 1 + skip, data + size);
  const std::uint8_t* bytes = input.data();
  const char* text = reinterpret_cast<const char*>(bytes);
  const std::size_t n = input.size();

  std::vector<std::uint8_t> fast(n / 2 + 1, 0xA5), reference(n / 2 + 1, 0xA5);
  check(tf::decodeHexPairs(text, n / 2, fast.data()) == tf::scalar::decodeHexPairs(text, n / 2, reference.data()));
  check(fast == reference);
  // The pairs up to the end of the text, and pairs with the last 16
  // characters as slack that may be read but does not count.
  for (std::size_t pairs : {n / 2, n >= 16 ? (n - 16) / 2 : 0}) {
    std::vector<std::uint8_t> fastSummed(pairs + 8), referenceSummed(pairs + 8);
    std::uint64_t fastSum = 0, referenceSum = 0;
    const std::size_t decoded = tf::scalar::decodeHexPairsSum(text, pairs, n, referenceSummed.data(), referenceSum);
    check(tf::decodeHexPairsSum(text, pairs, n, fastSummed.data(), fastSum) == decoded);
    check(std::equal(fastSummed.begin(), fastSummed.begin() + static_cast<std::ptrdiff_t>(decoded),
                     referenceSummed.begin()));
    check(fastSum == referenceSum && referenceSum == tf::scalar::byteSum(referenceSummed.data(), decoded));
    check(decoded == tf::scalar::decodeHexPairs(text, pairs, referenceSummed.data()));
  }
  check(tf::findNonHex(text, n) == tf::scalar::findNonHex(text, n));
  check(tf::countNewlines(text, n) == tf::scalar::countNewlines(text, n));
  check(tf::byteSum(bytes, n) == tf::scalar::byteSum(bytes, n));
  check(tf::popcountBytes(bytes, n) == tf::scalar::popcountBytes(bytes, n));

  std::vector<char> fastText(2 * n + 1, '#'), referenceText(2 * n + 1, '#');
  tf::encodeHexPairs(bytes, n, fastText.data(), upper);
  tf::scalar::encodeHexPairs(bytes, n, referenceText.data(), upper);
  check(fastText == referenceText && referenceText.back() == '#');

  std::vector<char> sumText(2 * n + 1, '#'), referenceSumText(2 * n + 1, '#');
  const std::uint64_t sum = tf::scalar::encodeHexPairsSum(bytes, n, referenceSumText.data());
  check(tf::encodeHexPairsSum(bytes, n, sumText.data()) == sum && sum == tf::scalar::byteSum(bytes, n));
  check(sumText == referenceSumText && referenceSumText.back() == '#');
  if (upper) check(sumText == fastText);

  std::vector<char> fastShown(n + 1, '#'), referenceShown(n + 1, '#');
  tf::showChars(bytes, n, fastShown.data());
  tf::scalar::showChars(bytes, n, referenceShown.data());
  check(fastShown == referenceShown && referenceShown.back() == '#');

  std::vector<std::uint8_t> back(n);
  check(tf::decodeHexPairs(fastText.data(), n, back.data()) == n && back == input);
  return 0;
}
