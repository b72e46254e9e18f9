// The bitstream conversion: raw bytes to a dump, HEX text or a COE file.
#pragma once

#include "cfgpeek/settings.h"
#include "common/channel.h"

namespace cfgpeek {

/// Reads `input` (open, binary) to its end and writes it to `output` (open)
/// in the form `settings` choose; reports progress and the total. Returns 1.
/// A read failure stops the run with an error.
int convertBitstream(tf::Channel& input, tf::Channel& output, const PeekSettings& settings);

}  // namespace cfgpeek
