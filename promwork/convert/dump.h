// Hexadecimal and character dumps of HEX and MCS files.
#pragma once

#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// The bytes of -readrange: `readCount` bytes from index `readStart`; -1 for
/// the whole file.
struct ReadRange {
  std::int32_t readCount = -1;
  std::int32_t readStart = -1;
};

void convHex2Ascii(tf::Channel* input, tf::Channel& output, const ReadRange& settings);
void convMcs2Ascii(tf::Channel* input, tf::Channel& output, const ReadRange& settings, ReaderOptions reading);

}  // namespace promwork
