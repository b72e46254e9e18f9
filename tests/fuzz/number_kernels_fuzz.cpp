// The word-at-a-time digit kernels of the number readers against their
// reference forms, at every offset of arbitrary input.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "promwork/convert/numbers.h"

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that reads past the end are caught.
  const std::vector<char> input(data, data + size);
  for (std::size_t at = 0; at + 16 <= input.size(); ++at) {
    const char* text = input.data() + at;
    std::uint64_t value = 1, reference = 2;
    check(promwork::decimalRun16(text, value) == promwork::scalar::decimalRun16(text, reference));
    check(value == reference);
    std::uint32_t word = 1, referenceWord = 1;
    check(promwork::hexWord8(text, word) == promwork::scalar::hexWord8(text, referenceWord));
    check(word == referenceWord);
    if (at + 64 > input.size()) continue;
    std::uint8_t bytes[32] = {}, referenceBytes[32] = {};
    const promwork::TokenRun taken = promwork::byteTokens64(text, bytes);
    const promwork::TokenRun expected = promwork::scalar::byteTokens64(text, referenceBytes);
    check(taken.consumed == expected.consumed && taken.tokens == expected.tokens &&
          taken.lineFeeds == expected.lineFeeds);
    check(std::equal(bytes, bytes + taken.tokens, referenceBytes));
    const std::size_t readable = std::min<std::size_t>(input.size() - at, 256);
    const std::size_t byteLimit = 31 + static_cast<unsigned char>(input[at]) % 128;
    std::vector<std::uint8_t> runBytes(byteLimit), referenceRunBytes(byteLimit);
    const promwork::TokenRun runs = promwork::byteTokenRuns(text, readable, byteLimit, runBytes.data());
    const promwork::TokenRun expectedRuns =
        promwork::scalar::byteTokenRuns(text, readable, byteLimit, referenceRunBytes.data());
    check(runs.consumed == expectedRuns.consumed && runs.tokens == expectedRuns.tokens &&
          runs.lineFeeds == expectedRuns.lineFeeds);
    check(std::equal(runBytes.begin(), runBytes.begin() + runs.tokens, referenceRunBytes.begin()));
    // As many whole blocks as there are, up to four, and a token limit
    // from the input itself.
    const std::size_t blocks = std::min<std::size_t>((input.size() - at) / 64, 4);
    const std::size_t maxTokens = 1 + static_cast<unsigned char>(input[at]) % 64;
    std::vector<std::uint8_t> words(4 * maxTokens), referenceWords(4 * maxTokens);
    const promwork::TokenRun wordsTaken = promwork::wordTokenBlocks(text, blocks, maxTokens, words.data());
    const promwork::TokenRun wordsExpected =
        promwork::scalar::wordTokenBlocks(text, blocks, maxTokens, referenceWords.data());
    check(wordsTaken.consumed == wordsExpected.consumed && wordsTaken.tokens == wordsExpected.tokens &&
          wordsTaken.lineFeeds == wordsExpected.lineFeeds);
    check(std::equal(words.begin(), words.begin() + 4 * wordsTaken.tokens, referenceWords.begin()));
  }
  return 0;
}
