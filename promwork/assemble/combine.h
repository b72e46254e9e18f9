// Combining MCS files into one PROM image and partitioning it over PROMs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/channel.h"
#include "promwork/mcs/record.h"
#include "promwork/mcs/writer.h"

namespace promwork {

/// The settings combining reads: the PROM sizes of -s, the addresses of
/// -segaddr, the switches of -noaddrgapwarning, -usedataaddr and -padFF,
/// and the record length of -reclen.
struct CombineSettings {
  std::vector<std::int32_t> promSizes;
  std::vector<std::int32_t> segAddrs;
  int addrGapWarning = 1;
  int useDataAddr = 0;
  int padFF = 0;
  ReaderOptions reading;
  std::int32_t recordBytes = kDataRecordBytes;  ///< the most data bytes of a record written
};

/// Returns 1 on success, 0 on failure. `outputPlace` holds the output
/// channel; it is replaced by each overflow file's channel in turn.
int combineMcs(tf::ChannelList& inputs, tf::ChannelPtr& outputPlace, const CombineSettings& settings);

/// The name with "_%04ld" of n put before its extension.
std::string overflowFileName(const std::string& name, long n);

}  // namespace promwork
