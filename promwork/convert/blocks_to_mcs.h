// Text read in blocks of bytes and written as an MCS file: the loop the HEX
// and number conversions share.
#pragma once

#include "common/channel.h"
#include "promwork/mcs/writer.h"

namespace promwork {

/// Reads blocks with `readBlock` (1 while it read one) and lays their bytes
/// out as an MCS file from address 0. The operation reads and the writer
/// writes: the input is closed before the last record and the end-of-file
/// record go out.
template <typename ReadBlock>
void writeBlocksAsMcs(tf::Channel& input, tf::Channel& output, ReadBlock readBlock, McsWriter::Notes notes = {}) {
  McsWriter writer(output, notes);
  McsRecord block = makeReadBlock();
  while (readBlock(block) == 1) writer.put(blockBytes(block));
  tf::closeChannel(input);
  writer.finish();
}

}  // namespace promwork
