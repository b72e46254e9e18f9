// The tokenizer in both modes, and the character readers.
#include <cstdint>
#include <string>

#include "common/charinput.h"
#include "common/run_context.h"
#include "fuzz_support.h"
#include "promwork/run.h"

// Feeds one input to tf::xParseData in modes 2 and 3, then to tf::readFileChar. Each pass opens
// its own channel inside runGuarded, so a stop ends that pass alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietStreams();
  std::string keep;
  for (int mode : {2, 3}) {
    tf::runGuarded(promwork::promworkProfile(), [&] {
      tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
      // Caps the loop at size + 2 calls, in case the channel never reports its end.
      std::size_t guard = 0;
      while (!channel->eof() && guard++ <= size + 1) tf::xParseData(*channel, mode);
      return channel->token().size() > 200 ? 1 : 0;
    });
  }
  tf::runGuarded(promwork::promworkProfile(), [&] {
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    for (;;) tf::readFileChar(*channel, 1);  // ends with the "EOF" stop
    return 0;
  });
  return 0;
}
