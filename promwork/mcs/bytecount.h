// The -bytecount operation: the byte count of every input MCS file.
#pragma once

#include "common/channel.h"

namespace promwork {

/// Byte count of every input MCS file, to the console, the log and the output.
void countBytesOfInputs(tf::ChannelList& inputs, tf::Channel& output);

}  // namespace promwork
