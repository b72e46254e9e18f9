// cfgpeek's conversion of arbitrary bytes in each of its three forms.
#include <cstdint>
#include <cstdio>
#include <string>

#include "cfgpeek/convert.h"
#include "cfgpeek/options.h"
#include "common/run_context.h"
#include "fuzz_support.h"

// Converts the same input three times, each pass under its own runGuarded call, so a stop in one
// form does not keep the next from running.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietStreams();
  std::string keep;
  for (int form = 0; form < 3; ++form) {
    tf::runGuarded(cfgpeek::cfgpeekProfile(), [&] {
      // Pass 0 leaves both flags false, 1 sets only hexOutput, 2 only coeOutput.
      const cfgpeek::PeekSettings settings{.hexOutput = form == 1, .coeOutput = form == 2};
      tf::ChannelPtr input = fuzzing::channelOver(data, size, keep);
      tf::ChannelPtr output = tf::makeChannel("/dev/null");
      output->attach(std::fopen("/dev/null", "w"));
      return cfgpeek::convertBitstream(*input, *output, settings);
    });
  }
  return 0;
}
