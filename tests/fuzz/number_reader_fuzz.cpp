// The number readers (-4, -12, -14 inputs) with their token scan and with
// the tokenizer alone, which must read alike: every block, the channel's
// whole reading state after it, the exit status and the reports. The first
// byte picks the reader and the block size; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/number_paths.h"
#include "common/run_context.h"
#include "fuzz_support.h"
#include "promwork/convert/numbers.h"
#include "promwork/run.h"

namespace {

std::string readSteps(const std::uint8_t* data, std::size_t size, int numberFormat, std::int32_t blockSize,
                      promwork::TokenPath path, std::string& keep) {
  std::string steps;
  fuzzing::CaughtRun run = fuzzing::runCaught(promwork::promworkProfile(), [&] {
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    number_paths::readBlocks(*channel, numberFormat, blockSize, path, steps);
    return 0;
  });
  run.reports.erase(std::min(run.reports.find("stopped at "), run.reports.size()));  // the date
  return steps + "status " + std::to_string(run.status) + "\n" + run.reports;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzzing::quietStreams();
  const int numberFormat = data[0] % 3 - 1;  // -1 bytes, 0 hex words, 1 decimal words
  constexpr std::int32_t kBlockSizes[] = {4, 7, 64, 4096};
  const std::int32_t blockSize = kBlockSizes[data[0] / 3 % 4];
  std::string keep;
  const std::string scanned = readSteps(data + 1, size - 1, numberFormat, blockSize, promwork::TokenPath::Scan, keep);
  const std::string tokenized =
      readSteps(data + 1, size - 1, numberFormat, blockSize, promwork::TokenPath::Tokenizer, keep);
  if (scanned != tokenized) {
    std::fprintf(stderr, "token scan:\n%s\ntokenizer:\n%s\n", scanned.c_str(), tokenized.c_str());
    std::abort();
  }
  return 0;
}
