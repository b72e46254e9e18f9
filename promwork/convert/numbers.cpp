#include "promwork/convert/numbers.h"

#include "promwork/not_built.h"

namespace promwork {

void convMcs2Dec(tf::Channel*, tf::Channel&) { notBuiltYet("-3"); }
void convDec2Mcs(tf::Channel*, tf::Channel&) { notBuiltYet("-4"); }
void convMcs2Long(tf::Channel*, tf::Channel&, int) { notBuiltYet("-11/-13"); }
void convLong2Mcs(tf::Channel*, tf::Channel&, int) { notBuiltYet("-12/-14"); }

}  // namespace promwork
