#include "promwork/convert/hex_mcs.h"

#include "common/charinput.h"
#include "common/messages.h"
#include "promwork/not_built.h"

namespace promwork {

std::int32_t readHexBlock(tf::Channel& channel, McsRecord& block) {
  if (channel.eof()) return 0;
  std::int32_t i = 0;
  for (; i < block.count; ++i) {
    int high = tf::readFileChar(channel, 1);
    if (channel.eof()) break;
    high = hexDigitValue(high, nullptr);
    int low = tf::readFileChar(channel, 1);
    if (channel.eof()) tf::reportError("Read half a byte");
    low = hexDigitValue(low, nullptr);
    block.data[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high << 4 | low);
  }
  if (i < block.count) block.count = i;
  return 1;
}

void convHex2Mcs(tf::Channel*, tf::Channel&) { notBuiltYet("-0"); }
void convMcs2Hex(tf::Channel*, tf::Channel&) { notBuiltYet("-1"); }
void reformatHex(tf::Channel*, tf::Channel&) { notBuiltYet("-2"); }

}  // namespace promwork
