#include "promwork/convert/rewrite.h"

#include "promwork/not_built.h"

namespace promwork {

void recalcMcsChecksums(tf::Channel*, tf::Channel&) { notBuiltYet("-7"); }
void reverseMcsBytes(tf::Channel*, tf::Channel&) { notBuiltYet("-8"); }
void rotateMcsBytes(tf::Channel*, tf::Channel&) { notBuiltYet("-9"); }

}  // namespace promwork
