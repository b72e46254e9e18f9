// Record-by-record rewriting of MCS files: checksums, bit reversal, rotation.
#pragma once

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

void recalcMcsChecksums(tf::Channel* input, tf::Channel& output, ReaderOptions reading);
void reverseMcsBytes(tf::Channel* input, tf::Channel& output, ReaderOptions reading);
void rotateMcsBytes(tf::Channel* input, tf::Channel& output, int bits, ReaderOptions reading);

/// The matcher of the bit pattern 0, 0, 1, 0: the next state (0-3, the
/// length of the part matched so far) after `bit`, or kPatternFound.
inline constexpr int kPatternFound = 4;
int nextPatternState(int state, int bit);

}  // namespace promwork
