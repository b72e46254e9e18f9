#include "promwork/assemble/bitcount.h"

#include "promwork/not_built.h"

namespace promwork {

void countMcs01(tf::Channel*) { notBuiltYet("-15"); }

}  // namespace promwork
