// The -bytecount operation: the byte count of every input MCS file.
#pragma once

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// Byte count of every input MCS file, to the console, the log and the output.
void countBytesOfInputs(tf::ChannelList& inputs, tf::Channel& output, ReaderOptions reading);

}  // namespace promwork
