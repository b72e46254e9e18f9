// The digit kernels of the number readers against their reference forms,
// at every offset of arbitrary input (the token kernels not where they run
// their reference forms).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/kernels/reference.h"
#include "fuzz_support.h"

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that reads past the end are caught.
  const std::vector<char> input(data, data + size);
  for (std::size_t at = 0; at + 16 <= input.size(); ++at) {
    const char* text = input.data() + at;
    std::uint64_t value = 1, reference = 2;
    check(tf::decimalRun16(text, value) == tf::scalar::decimalRun16(text, reference));
    check(value == reference);
    std::uint32_t word = 1, referenceWord = 1;
    check(tf::hexWord8(text, word) == tf::scalar::hexWord8(text, referenceWord));
    check(word == referenceWord);
    // At the portable level the token kernels run their reference forms.
    if (at + 64 > input.size() || fuzzing::referenceFormsRun()) continue;
    std::uint8_t bytes[32] = {}, referenceBytes[32] = {};
    const tf::TokenRun taken = tf::byteTokens64(text, bytes);
    const tf::TokenRun expected = tf::scalar::byteTokens64(text, referenceBytes);
    check(taken.consumed == expected.consumed && taken.tokens == expected.tokens &&
          taken.lineFeeds == expected.lineFeeds);
    check(std::equal(bytes, bytes + taken.tokens, referenceBytes));
    const std::size_t readable = std::min<std::size_t>(input.size() - at, 256);
    const std::size_t byteLimit = 31 + static_cast<unsigned char>(input[at]) % 128;
    std::vector<std::uint8_t> runBytes(byteLimit), referenceRunBytes(byteLimit);
    const tf::TokenRun runs = tf::byteTokenRuns(text, readable, byteLimit, runBytes.data());
    const tf::TokenRun expectedRuns = tf::scalar::byteTokenRuns(text, readable, byteLimit, referenceRunBytes.data());
    check(runs.consumed == expectedRuns.consumed && runs.tokens == expectedRuns.tokens &&
          runs.lineFeeds == expectedRuns.lineFeeds);
    check(std::equal(runBytes.begin(), runBytes.begin() + runs.tokens, referenceRunBytes.begin()));
    // As many whole blocks as there are, up to four, and a token limit
    // from the input itself.
    const std::size_t blocks = std::min<std::size_t>((input.size() - at) / 64, 4);
    const std::size_t maxTokens = 1 + static_cast<unsigned char>(input[at]) % 64;
    std::vector<std::uint8_t> words(4 * maxTokens), referenceWords(4 * maxTokens);
    const tf::TokenRun wordsTaken = tf::wordTokenBlocks(text, blocks, maxTokens, words.data());
    const tf::TokenRun wordsExpected = tf::scalar::wordTokenBlocks(text, blocks, maxTokens, referenceWords.data());
    check(wordsTaken.consumed == wordsExpected.consumed && wordsTaken.tokens == wordsExpected.tokens &&
          wordsTaken.lineFeeds == wordsExpected.lineFeeds);
    check(std::equal(words.begin(), words.begin() + 4 * wordsTaken.tokens, referenceWords.begin()));
  }
  return 0;
}
