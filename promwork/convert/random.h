// MCS files of pseudo-random data.
#pragma once

#include "common/channel.h"

namespace promwork {

void genRandomMcs(tf::Channel* input, tf::Channel& output);

}  // namespace promwork
