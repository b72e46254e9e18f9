// promwork's run settings, filled from the command line and handed by the
// dispatcher to the operations as values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace promwork {

/// Values of -s and -segaddr, in the order given.
using ValueList = std::vector<std::int32_t>;

/// The operation of the run; the numbers are the option words -0 to -17.
enum class Mode : int {
  Hex2Mcs = 0,
  Mcs2Hex = 1,
  ReformatHex = 2,
  Mcs2Dec = 3,
  Dec2Mcs = 4,
  Hex2Ascii = 5,
  Mcs2Ascii = 6,
  RecalcChecksums = 7,
  ReverseBytes = 8,
  RotateBytes = 9,
  RandomMcs = 10,
  Mcs2Long = 11,
  Long2Mcs = 12,
  Mcs2Value = 13,
  Value2Mcs = 14,
  Count01 = 15,
  Combine = 16,
  AddRWinfo = 17,
  ByteCount = 18,
  Compare = 19,
  Verify = 20,
  Info = 21,
  Bin2Mcs = 22,
  Mcs2Bin = 23,
  Swap = 24,
};

struct RunSettings {
  Mode mode = Mode::Hex2Mcs;
  std::int32_t rotateBits = 0;
  std::int32_t randomKbits = 0;
  int mcsIsData = 1;
  std::int32_t promRows = 1024;
  std::int32_t readCount = -1;
  std::int32_t readStart = -1;
  ValueList promSizes;
  ValueList segAddrs;
  std::vector<std::string> segAddrWords;  ///< -segaddr's words as given, read again by -bin2mcs
  int checksumTest = 1;
  int addrGapWarning = 1;
  int signedValues = 0;
  int useDataAddr = 0;
  int padFF = 0;
  // The checks (-compare, -verify, -info) and -mcs2bin.
  int json = 0;
  std::int64_t maxSize = -1;      ///< -maxsize, or -1
  std::int64_t base = 0;          ///< -base
  int baseGiven = 0;              ///< -base was given (-mcs2bin starts at the lowest address without it)
  int fill = 0xFF;                ///< -fill
  std::string readRangeWords[2];  ///< -readrange's words as given, read again by -info
  std::int32_t recordBytes = 0;   ///< -reclen, 0 when not given
  std::int32_t swapWidth = 2;     ///< -swap: bytes of a word (2 or 4), 1 for the halves of each byte
};

/// The most data bytes of the MCS records a run writes (McsWriter's
/// Notes::recordBytes): those of -reclen when given, else 32.
std::int32_t mcsRecordBytes(const RunSettings& settings);

/// The one settings record of the process.
RunSettings& runSettings();

/// Sets every setting to its start value.
void resetRunSettings();

/// The release at the end of a run: the lists and some of the switches go
/// back to their start values.
void releaseRunSettings();

}  // namespace promwork
