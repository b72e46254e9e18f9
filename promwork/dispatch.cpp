// Runs the operation the run's mode selects, with the settings it reads.
#include "promwork/dispatch.h"

#include "promwork/modes.h"
#include "promwork/settings.h"

namespace promwork {

int dispatchMode(tf::ChannelList& inputs, tf::ChannelPtr& output) {
  const RunSettings& settings = runSettings();
  for (const ModeEntry& entry : modeTable())
    if (entry.mode == settings.mode) return entry.run({inputs, output, settings});
  return 1;
}

}  // namespace promwork
