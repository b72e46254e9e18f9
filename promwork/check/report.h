// Small pieces of the checks and their reports: the numbers of the option
// words, the count of the inputs, JSON strings and a JSON or text report
// built in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text.h"

namespace promwork {

/// Reads a number of the check options (-base, -maxsize, -readrange with
/// -info): decimal, or 0x and hex digits, 0 to `max`. nullopt otherwise.
std::optional<std::uint64_t> parseCheckNumber(std::string_view text, std::uint64_t max);

/// Reads -fill's byte: one or two hex digits, with 0x before them or not.
/// nullopt otherwise.
std::optional<std::uint8_t> parseFillByte(std::string_view text);

/// `text` as a JSON string (its home is common/text.h).
using tf::jsonString;

/// An address as the text reports show it: 0x and eight hex digits.
std::string hexAddress(std::uint64_t address);

/// Stops the run unless `given`, the number of input files, is `wanted`;
/// `need` says what the mode needs ("-compare needs exactly 2 input files"),
/// and the number given follows it.
void requireInputs(std::size_t given, std::size_t wanted, const char* need);

/// The console and log line of an MCS file being read.
void showReading(const std::string& path);

}  // namespace promwork
