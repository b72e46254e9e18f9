// Record-by-record rewriting of MCS files: checksums, bit reversal, rotation.
#pragma once

#include "common/channel.h"

namespace promwork {

void recalcMcsChecksums(tf::Channel* input, tf::Channel& output);
void reverseMcsBytes(tf::Channel* input, tf::Channel& output);
void rotateMcsBytes(tf::Channel* input, tf::Channel& output);

}  // namespace promwork
