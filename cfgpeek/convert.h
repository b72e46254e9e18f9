// The bitstream conversion: raw bytes to a dump, HEX text or a COE file.
#pragma once

#include "common/channel.h"

namespace cfgpeek {

/// Reads `input` (open, binary) to its end and writes it to `output` (open)
/// in the form the settings choose; reports progress and the total. Returns 1.
/// A read failure stops the run with an error.
int convertBitstream(tf::Channel& input, tf::Channel& output);

}  // namespace cfgpeek
