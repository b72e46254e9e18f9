// The -bytecount operation: the byte count of every input MCS file.
#include "promwork/mcs/bytecount.h"

#include <cstdint>
#include <string>

#include "common/format.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "promwork/mcs/bytestream.h"

namespace promwork {

void countBytesOfInputs(tf::ChannelList& inputs, tf::Channel& output, ReaderOptions reading) {
  output.write(tf::strFormat("%s %s\n", tf::profile().mark, tf::profile().title));
  long number = 0;
  for (tf::ChannelPtr& input : inputs) {
    ++number;
    input->attach(tf::openChannel(input->path, "r"));
    // Gaps count from address 0 on: a file with only 16 bytes at 0x100 gives 256 + 16 = 272.
    std::int32_t bytes = countMcsBytes(*input, reading);
    tf::closeChannel(*input);
    // The count is widened before it is multiplied, since the bits can pass 32 bits: 300000000
    // bytes are 2400000000 bits.
    std::string line = tf::strFormat("==> MCS file %3ld [%s] has [%ld] bytes (%lld bits)", number, input->path.c_str(),
                                     static_cast<long>(bytes), static_cast<long long>(bytes) * 8);
    tf::msgPrint(line, tf::kLine, tf::To::Both);
    // The text carries no line end, so the output gets its own in the next write.
    output.write(line);
    output.write("\n");
  }
}

}  // namespace promwork
