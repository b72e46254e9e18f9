// Combining MCS files into one PROM image and partitioning it over PROMs.
#pragma once

#include <cstdint>
#include <string>

#include "common/channel.h"

namespace promwork {

/// Returns 1 on success, 0 on failure. `outputPlace` holds the output
/// channel; it is replaced by each overflow file's channel in turn.
int combineMcs(tf::ChannelList& inputs, tf::ChannelPtr& outputPlace);

/// The name with "_%04ld" of n put before its extension.
std::string overflowFileName(const std::string& name, long n);

}  // namespace promwork
