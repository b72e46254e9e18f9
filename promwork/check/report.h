// Small pieces of the checks and their reports: the numbers of the option
// words, the count of the inputs, JSON strings and a JSON or text report
// built in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/channel.h"

namespace promwork {

/// Reads a number of the check options (-base, -maxsize, -readrange with
/// -info): decimal, or 0x and hex digits, 0 to `max`. nullopt otherwise.
std::optional<std::uint64_t> parseCheckNumber(std::string_view text, std::uint64_t max);

/// Stops the run unless there are exactly two inputs: "<option> needs
/// exactly 2 input files<roles>, not [n]".
void requireTwoInputs(const tf::ChannelList& inputs, const char* option, const char* roles = "");

/// `text` as a JSON string, quotes included.
std::string jsonString(std::string_view text);

/// An address as the text reports show it: 0x and eight hex digits.
std::string hexAddress(std::uint64_t address);

}  // namespace promwork
