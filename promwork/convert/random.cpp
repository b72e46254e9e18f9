#include "promwork/convert/random.h"

#include "promwork/not_built.h"

namespace promwork {

void genRandomMcs(tf::Channel*, tf::Channel&) { notBuiltYet("-10"); }

}  // namespace promwork
