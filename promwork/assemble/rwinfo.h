// Completing a bitstream into a full PROM image in the read-write format.
#pragma once

#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// Returns 1 when the image was written, 0 when the bitstream leaves no
/// PROM row for user data (nothing is written then).
int addRWinfo(tf::Channel* input, tf::Channel& output, long promRows, ReaderOptions reading, std::int32_t recordBytes);

}  // namespace promwork
