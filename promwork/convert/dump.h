// Hexadecimal and character dumps of HEX and MCS files.
#pragma once

#include "common/channel.h"

namespace promwork {

void convHex2Ascii(tf::Channel* input, tf::Channel& output);
void convMcs2Ascii(tf::Channel* input, tf::Channel& output);

}  // namespace promwork
