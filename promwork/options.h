// promwork's option table and the hooks the front end calls.
#pragma once

#include <cstdint>
#include <string>

#include "common/cmdline.h"
#include "common/run_context.h"

namespace promwork {

/// The framework profile of promwork.
const tf::ToolProfile& promworkProfile();

/// Takes one of promwork's own option words (and its arguments); 1 when known.
int optionCallback(tf::ArgCursor& args);

/// Reads a -segaddr value: decimal with an optional sign, or 0x and hex
/// digits; clamped to the signed 32-bit range. Returns 1 when valid.
int parseNumber(const std::string& text, std::int32_t& value);

void resetRunSettings();
void releaseRunSettings();

}  // namespace promwork
