// Zero and one bit count of an MCS file.
#pragma once

#include "common/channel.h"

namespace promwork {

void countMcs01(tf::Channel* input);

}  // namespace promwork
