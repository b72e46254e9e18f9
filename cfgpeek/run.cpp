#include "cfgpeek/run.h"

#include <cstdio>

#include "cfgpeek/convert.h"
#include "cfgpeek/info.h"
#include "cfgpeek/options.h"
#include "cfgpeek/settings.h"
#include "common/channel.h"
#include "common/cmdline.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"

namespace cfgpeek {

int runCfgpeek(int argc, const char* const* argv) {
  return tf::runTool(cfgpeekProfile(), argc, argv, [](tf::RunContext& ctx) {
    tf::printBanner();
    ctx.startTime = tf::printTimeStamp("Start  ", tf::To::Both);

    tf::Channel& output = *ctx.output;
    if (!output.path.empty()) output.open("a");
    // The conversion hands the stream whole blocks of text, the report all
    // of its text at once: straight to the file, not through a second buffer.
    if (output.isOpen()) std::setvbuf(output.stream(), nullptr, _IONBF, 0);
    tf::Channel& input = *ctx.inputs.front();  // only the first input is converted
    input.attach(tf::openChannel(input.path, "rb"));

    const PeekSettings& settings = peekSettings();
    int result =
        settings.info != 0 ? reportBitstreamInfo(input, output, settings) : convertBitstream(input, output, settings);
    // A write that failed (a full disk) must not pass for a finished conversion.
    tf::closeOrStop(output);

    ctx.stopTime = tf::printTimeStamp("Stop   ", tf::To::Both);
    return result != 0 ? 0 : 1;
  });
}

}  // namespace cfgpeek
