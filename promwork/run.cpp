// promwork's run: the profile with its hooks, and the run skeleton from the
// command line to the exit status.
#include "promwork/run.h"

#include "common/cmdline.h"
#include "common/messages.h"
#include "promwork/dispatch.h"
#include "promwork/modes.h"
#include "promwork/options.h"
#include "promwork/settings.h"
#include "promwork/usage.h"

namespace promwork {

const tf::ToolProfile& promworkProfile() {
  static const tf::ToolProfile profile = [] {
    tf::ToolProfile p = kProfileWithoutHooks;
    p.hooks = {
        .optionCallback = optionCallback,
        .usageCallback = usageCallback,
        .settingsCheck = settingsCheck,
        .resetSettings = resetRunSettings,
        .releaseSettings = releaseRunSettings,
    };
    return p;
  }();
  return profile;
}

int runPromwork(int argc, const char* const* argv) {
  return tf::runTool(promworkProfile(), argc, argv, [](tf::RunContext& ctx) {
    tf::openRunFiles(outputContent());
    tf::printBanner();
    ctx.startTime = tf::printTimeStamp("", tf::To::Both);
    int result = dispatchMode(ctx.inputs, ctx.output);
    ctx.stopTime = std::time(nullptr);
    // 0 after success, 2 when a check found differences, else 1.
    if (result == kFoundDifferences) return 2;
    return result != 0 ? 0 : 1;
  });
}

}  // namespace promwork
