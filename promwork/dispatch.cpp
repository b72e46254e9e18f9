// Runs the operation the run's mode selects, with the settings it reads.
#include "promwork/dispatch.h"

#include "promwork/modes.h"
#include "promwork/settings.h"

namespace promwork {

tf::Content outputContent() {
  const ModeEntry* entry = findMode(runSettings().mode);
  return entry != nullptr ? entry->output : tf::Content::Text;
}

int dispatchMode(tf::ChannelList& inputs, tf::ChannelPtr& output) {
  const RunSettings& settings = runSettings();
  const ModeEntry* entry = findMode(settings.mode);
  return entry != nullptr ? entry->run({inputs, output, settings}) : 1;
}

}  // namespace promwork
