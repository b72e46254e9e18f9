// The HEX text block reader.
#include <cstdint>
#include <string>

#include "common/run_context.h"
#include "fuzz_support.h"
#include "promwork/convert/hex_mcs.h"
#include "promwork/run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietStreams();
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
