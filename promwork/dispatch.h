// Runs the operation the run's mode selects.
#pragma once

#include "common/channel.h"

namespace promwork {

/// What the run's operation writes to its output: text, or raw bytes.
tf::Content outputContent();

/// Runs the run's operation; 0 means the operation failed (only combining
/// and the read-write format image report it).
int dispatchMode(tf::ChannelList& inputs, tf::ChannelPtr& output);

}  // namespace promwork
