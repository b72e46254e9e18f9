// promwork's own option words (the option callback) and the -segaddr number reader.
#pragma once

#include <cstdint>
#include <string>

#include "common/cmdline.h"

namespace promwork {

/// Takes one of promwork's own option words (and its arguments); 1 when known.
int optionCallback(tf::ArgCursor& args);

/// Reads a -segaddr value: decimal with an optional sign, or 0x and hex
/// digits; clamped to the signed 32-bit range. Returns 1 when valid.
int parseNumber(const std::string& text, std::int32_t& value);

}  // namespace promwork
