// The MCS record reader through the byte count and the byte stream.
#include <cstdint>
#include <string>

#include "common/run_context.h"
#include "fuzz_support.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/run.h"
#include "promwork/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietStreams();
  std::string keep;
  tf::runGuarded(promwork::promworkProfile(), [&] {
    promwork::runSettings().checksumTest = size > 0 && (data[0] & 1) ? 0 : 1;
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    promwork::countMcsBytes(*channel);
    return 0;
  });
  tf::runGuarded(promwork::promworkProfile(), [&] {
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    std::uint8_t byte = 0;
    std::uint32_t sum = 0;
    while (promwork::getMcsByte(*channel, byte) == 1) sum += byte + static_cast<std::uint32_t>(promwork::mcsByteStream()->absAddress);
    return static_cast<int>(sum & 1);
  });
  return 0;
}
