// HEX text to MCS and back, and the HEX text reformatter.
#pragma once

#include <cstdint>
#include <vector>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

void convHex2Mcs(tf::Channel* input, tf::Channel& output);
void convMcs2Hex(tf::Channel* input, tf::Channel& output);
void reformatHex(tf::Channel* input, tf::Channel& output);

/// Reads up to block.count bytes of HEX text into block.data; lowers count
/// at the end of the file. Returns 0 when the input was already at its end.
std::int32_t readHexBlock(tf::Channel& channel, McsRecord& block);

}  // namespace promwork
