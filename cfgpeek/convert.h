// The bitstream conversion: raw bytes to a dump, HEX text or a COE file.
#pragma once

#include <cstdint>
#include <string>

#include "cfgpeek/settings.h"
#include "common/channel.h"

namespace cfgpeek {

/// Reads `input` (open, binary) to its end and writes it to `output` (open)
/// in the form `settings` choose; reports progress and the total. Returns 1.
/// A read failure stops the run with an error.
int convertBitstream(tf::Channel& input, tf::Channel& output, const PeekSettings& settings);

/// Reports the bytes of the input at the end of a run: "Total Byte Count [n] in [path]".
void printTotal(std::uint64_t total, const std::string& path);

}  // namespace cfgpeek
