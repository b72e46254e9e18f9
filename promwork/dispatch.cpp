// Runs the operation the run's mode selects, with the settings it reads.
#include "promwork/dispatch.h"

#include "common/format.h"
#include "common/messages.h"

#include "promwork/modes.h"
#include "promwork/settings.h"

namespace promwork {

int dispatchMode(tf::ChannelList& inputs, tf::ChannelPtr& output) {
  const RunSettings& settings = runSettings();
  for (const ModeEntry& entry : modeTable())
    if (entry.mode == settings.mode) {
      if (settings.recordBytes != 0 && !entry.writesRecords)
        tf::msgPrint(tf::strFormat("-reclen has no effect with -%s: it writes no new MCS records", entry.word),
                     tf::kLine, tf::To::Both);
      return entry.run({inputs, output, settings});
    }
  return 1;
}

}  // namespace promwork
