// What tests may do to a channel's reading state that no reader does.
#pragma once

#include <cstdint>

#include "common/channel.h"
#include "common/charinput.h"

namespace tf {

struct CharReaderTesting {
  /// Starts the line count at `line`, so that a test reaches the largest
  /// line numbers without reading 2^31 lines.
  static void setLine(Channel& channel, std::int32_t line) { CharReader::state(channel).line = line; }
};

}  // namespace tf
