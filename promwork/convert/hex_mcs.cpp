#include "promwork/convert/hex_mcs.h"

#include "promwork/not_built.h"

namespace promwork {

void convHex2Mcs(tf::Channel*, tf::Channel&) { notBuiltYet("-0"); }
void convMcs2Hex(tf::Channel*, tf::Channel&) { notBuiltYet("-1"); }
void reformatHex(tf::Channel*, tf::Channel&) { notBuiltYet("-2"); }
std::int32_t readHexBlock(tf::Channel&, McsRecord&) { notBuiltYet("-0"); }

}  // namespace promwork
