// cfgpeek's run settings: the output form chosen on the command line.
#pragma once

namespace cfgpeek {

struct PeekSettings {
  int hexOutput = 0;  ///< -hex: HEX text, 32 bytes a line
  int coeOutput = 0;  ///< -coe: COE file of 16-bit words (wins over -hex)
  int info = 0;       ///< -info: a report on the input instead of a conversion (wins over both)
  int json = 0;       ///< -json: the -info report as JSON (and -info with it)
};

/// The one settings record of the process, which the option reader fills
/// and the run hands to the conversion as a value.
PeekSettings& peekSettings();

/// Every flag back to 0 (before the command line and at teardown).
void resetPeekSettings();

}  // namespace cfgpeek
