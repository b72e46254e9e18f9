#include "promwork/assemble/combine.h"

#include "promwork/not_built.h"

namespace promwork {

int combineMcs(tf::ChannelList&, tf::ChannelPtr&) { notBuiltYet("-16"); }
std::string overflowFileName(const std::string& name, long) { return name; }

}  // namespace promwork
