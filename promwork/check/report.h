// Small pieces of the check reports: the numbers of the option words, JSON
// strings and a JSON or text report built in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"

namespace promwork {

/// Reads a number of the check options (-base, -maxsize, -readrange with
/// -info): decimal, or 0x and hex digits, 0 to `max`. nullopt otherwise.
std::optional<std::uint64_t> parseCheckNumber(std::string_view text, std::uint64_t max);

/// `text` as a JSON string (its home is common/text.h).
using tf::jsonString;

/// An address as the text reports show it: 0x and eight hex digits.
std::string hexAddress(std::uint64_t address);

}  // namespace promwork
