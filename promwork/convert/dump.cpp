#include "promwork/convert/dump.h"

#include "promwork/not_built.h"

namespace promwork {

void convHex2Ascii(tf::Channel*, tf::Channel&) { notBuiltYet("-5"); }
void convMcs2Ascii(tf::Channel*, tf::Channel&) { notBuiltYet("-6"); }

}  // namespace promwork
