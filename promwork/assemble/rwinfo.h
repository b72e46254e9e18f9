// Completing a bitstream into a full PROM image in the read-write format.
#pragma once

#include "common/channel.h"

namespace promwork {

void addRWinfo(tf::Channel* input, tf::Channel& output);

}  // namespace promwork
