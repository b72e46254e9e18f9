// promwork's run settings, filled from the command line and read by the
// operations.
#pragma once

#include <cstdint>
#include <vector>

namespace promwork {

/// Values of -s and -segaddr, in the order given.
using ValueList = std::vector<std::int32_t>;

/// The operation of the run, 0 to 18.
using Mode = int;

inline constexpr Mode kByteCountMode = 18;

struct RunSettings {
  Mode mode = 0;
  std::int32_t rotateBits = 0;
  std::int32_t randomKbits = 0;
  int mcsIsData = 1;
  std::int32_t promRows = 1024;
  std::int32_t readCount = -1;
  std::int32_t readStart = -1;
  ValueList promSizes;
  ValueList segAddrs;
  int checksumTest = 1;
  int addrGapWarning = 1;
  int signedValues = 0;
  int useDataAddr = 0;
  int padFF = 0;
};

/// The one settings record of the process.
RunSettings& runSettings();

}  // namespace promwork
