#include "promwork/run.h"

#include "common/cmdline.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "promwork/dispatch.h"
#include "promwork/options.h"
#include "promwork/settings.h"

namespace promwork {

RunSettings& runSettings() {
  static RunSettings settings;
  return settings;
}

int runPromwork(int argc, const char* const* argv) {
  return tf::runGuarded(promworkProfile(), [&] {
    tf::RunContext& ctx = tf::runContext();
    tf::ArgCursor args(argc, argv);
    tf::parseCommandLine(args);
    tf::openRunFiles();
    tf::printBanner();
    ctx.startTime = tf::printTimeStamp("", 1);
    int result = dispatchMode(ctx.inputs, ctx.output);
    ctx.stopTime = std::time(nullptr);
    tf::printElapsed(ctx.startTime, ctx.stopTime);
    tf::finishRunFiles();
    return result != 0 ? 0 : 1;
  });
}

}  // namespace promwork
