// MCS data to decimal bytes and 32-bit words, and such numbers back to MCS.
#pragma once

#include "common/channel.h"

namespace promwork {

void convMcs2Dec(tf::Channel* input, tf::Channel& output);
void convDec2Mcs(tf::Channel* input, tf::Channel& output);
/// numberFormat: 0 eight hex digits, 1 unsigned decimal, 2 signed decimal.
void convMcs2Long(tf::Channel* input, tf::Channel& output, int numberFormat);
/// numberFormat: 0 eight hex digits, 1 decimal.
void convLong2Mcs(tf::Channel* input, tf::Channel& output, int numberFormat);

}  // namespace promwork
