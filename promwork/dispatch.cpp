// Runs the operation the run's mode selects, with the settings it reads.
#include "promwork/dispatch.h"

#include "common/format.h"
#include "common/messages.h"

#include "promwork/modes.h"
#include "promwork/settings.h"

namespace promwork {

tf::Content outputContent() {
  const ModeEntry* entry = findMode(runSettings().mode);
  // A mode without an entry counts as text; dispatchMode then runs nothing.
  return entry != nullptr ? entry->output : tf::Content::Text;
}

int dispatchMode(tf::ChannelList& inputs, tf::ChannelPtr& output) {
  const RunSettings& settings = runSettings();
  const ModeEntry* entry = findMode(settings.mode);
  // Returns 1 because 0 would mean that the operation failed.
  if (entry == nullptr) return 1;
  // A nonzero record length draws only a notice here; the operation still runs, with the settings
  // unchanged.
  if (settings.recordBytes != 0 && !entry->writesRecords)
    tf::msgPrint(tf::strFormat("-reclen has no effect with -%s: it writes no new MCS records", entry->word), tf::kLine,
                 tf::To::Both);
  return entry->run({inputs, output, settings});
}

}  // namespace promwork
