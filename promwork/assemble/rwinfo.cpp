#include "promwork/assemble/rwinfo.h"

#include "promwork/not_built.h"

namespace promwork {

void addRWinfo(tf::Channel*, tf::Channel&) { notBuiltYet("-17"); }

}  // namespace promwork
