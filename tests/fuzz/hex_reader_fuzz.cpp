// The HEX text block reader, and its block decoder against the reference
// form.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/run_context.h"
#include "fuzz_support.h"
#include "promwork/convert/hex_mcs.h"
#include "promwork/run.h"

// Holds decodeHexText to its scalar form in consumed count, byte count and bytes, then reads the
// same text through readHexBlock, where no result is compared.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An exact-size copy, so that reads past the end are caught.
  const std::vector<char> text(data, data + size);
  // For empty input the last limit is 0, so both forms run with no output room.
  for (std::size_t wanted : {std::size_t{1}, std::size_t{16}, std::size_t{17}, size}) {
    std::vector<std::uint8_t> out(wanted), reference(wanted);
    const promwork::HexTextRun run = promwork::decodeHexText(text.data(), size, out.data(), wanted);
    const promwork::HexTextRun expected = promwork::scalar::decodeHexText(text.data(), size, reference.data(), wanted);
    // Only the first run.bytes bytes are compared; the rest of either buffer may differ.
    if (run.consumed != expected.consumed || run.bytes != expected.bytes ||
        !std::equal(out.begin(), out.begin() + static_cast<long>(run.bytes), reference.begin()))
      std::abort();
  }
  fuzzing::quietStreams();
  // Declared outside the lambda because the channel reads from this string's memory.
  std::string keep;
  tf::runGuarded(promwork::promworkProfile(), [&] {
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    promwork::McsRecord block;
    block.count = 7;
    block.data.assign(7, 0);
    while (promwork::readHexBlock(*channel, block) == 1) {
    }
    return 0;
  });
  return 0;
}
