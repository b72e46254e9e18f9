// Reading number text block by block with a description of every step (the
// block and the channel's whole reading state after it), so that the number
// readers' token scan and the tokenizer alone can be compared over the same
// input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/channel.h"
#include "promwork/convert/numbers.h"
#include "promwork/mcs/record.h"

namespace number_paths {

/// The channel's reading state: line, current character and whether it is
/// pushed back, token kind, end of input, text and token, and the next
/// unread bytes as its position.
inline std::string describeChannel(tf::Channel& channel) {
  char head[96];
  std::snprintf(head, sizeof head, "line %d ch %d%s kind %d eof %d", channel.line(), channel.ch(),
                channel.pushedBack() ? " back" : "", channel.tokenKind(), channel.eof() ? 1 : 0);
  std::size_t avail = 0;
  const char* next = channel.peek(32, avail);
  std::string state = head;
  state.append(" [").append(channel.text()).append("][").append(channel.token()).append("] next [");
  return state.append(next, avail < 32 ? avail : 32).append("]");
}

/// Reads blocks of up to `blockSize` bytes to the end of the input, with
/// readDecBlock (`numberFormat` -1) or readLongBlock, along `path`;
/// appends each block and the channel's state after it to `steps` (also
/// when a report stops the run part way).
inline void readBlocks(tf::Channel& channel, int numberFormat, std::int32_t blockSize, promwork::TokenPath path,
                       std::string& steps) {
  promwork::McsRecord block;
  for (;;) {
    block.count = blockSize;
    block.data.assign(static_cast<std::size_t>(blockSize), 0);
    const std::int32_t result = numberFormat < 0 ? promwork::readDecBlock(channel, block, path)
                                                 : promwork::readLongBlock(channel, block, numberFormat, path);
    steps.append(std::to_string(result)).append(" n").append(std::to_string(block.count)).append(" |");
    for (std::int32_t i = 0; i < block.count; ++i)
      steps.append(" ").append(std::to_string(block.data[static_cast<std::size_t>(i)]));
    steps.append(" | ").append(describeChannel(channel)).append("\n");
    if (result == 0) return;
  }
}

}  // namespace number_paths
