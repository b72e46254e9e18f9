// The storage of promwork's run settings, and their reset and release.
#include "promwork/settings.h"

#include "common/run_context.h"
#include "promwork/mcs/writer.h"

namespace promwork {

RunSettings& runSettings() { return tf::settingsRecord<RunSettings>(); }

std::int32_t mcsRecordBytes(const RunSettings& settings) {
  return settings.recordBytes != 0 ? settings.recordBytes : kDataRecordBytes;
}

void resetRunSettings() { tf::resetSettingsRecord<RunSettings>(); }

// Partial on purpose: every run starts with resetRunSettings, so the release
// only frees the lists and puts back the run switches.
void releaseRunSettings() {
  RunSettings& settings = runSettings();
  settings.promSizes.clear();
  settings.segAddrs.clear();
  settings.segAddrWords.clear();
  settings.mode = Mode::Hex2Mcs;
  settings.checksumTest = 1;
  settings.addrGapWarning = 1;
  settings.useDataAddr = 0;
  settings.padFF = 0;
  settings.promRows = 1024;
}

}  // namespace promwork
