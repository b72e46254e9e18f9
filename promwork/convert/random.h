// MCS files of pseudo-random data.
#pragma once

#include <cstdint>

#include "common/channel.h"

namespace promwork {

void genRandomMcs(tf::Channel* input, tf::Channel& output, std::int32_t kbits);

}  // namespace promwork
