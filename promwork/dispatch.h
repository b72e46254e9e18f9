// Runs the operation the mode selects, and the command-line hooks that
// belong to the command set.
#pragma once

#include "common/channel.h"

namespace promwork {

/// Runs the run's operation; 0 means the operation failed (only combining
/// and the read-write format image report it).
int dispatchMode(tf::ChannelList& inputs, tf::ChannelPtr& output);

/// Byte count of every input MCS file, to the console, the log and the output.
void countBytesOfInputs(tf::ChannelList& inputs, tf::Channel& output);

/// Compares the number of -segaddr values with the inputs for -16; 0 refuses.
int settingsCheck();

/// Prints promwork's option lines, with two pauses.
void usageCallback();

}  // namespace promwork
