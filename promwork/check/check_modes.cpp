/*
 * Turns command words into run settings, and run settings into the option structures of the
 * individual check modes. readCheckOption fills RunSettings while the command line is read; the
 * other functions translate the finished settings later. Values that were not given are marked by
 * -1 or by a separate flag, and these functions decide what such a value means for each mode.
 */
#include "promwork/check/check_modes.h"

#include "common/format.h"
#include "common/messages.h"
#include "common/text.h"
#include "promwork/check/report.h"

namespace promwork {

namespace {

constexpr std::uint64_t kAddressLimit = 0xFFFFFFFFu;
// One more than the highest address, since a full 32-bit address space holds 2^32 bytes.
constexpr std::uint64_t kSizeLimit = std::uint64_t{1} << 32;

}  // namespace

namespace {

// The number after an option word, 0 to `max`; a missing or bad one stops the run.
std::uint64_t readNumberWord(tf::ArgCursor& args, const char* missing, const char* what, std::uint64_t max) {
  const std::string* value = args.nextArg();
  if (value == nullptr) tf::reportError(missing);
  const std::optional<std::uint64_t> number = parseCheckNumber(*value, max);
  if (!number)
    tf::reportError(
        tf::strFormat("promwork: invalid %s [%s]\n    => use decimal or hex (0xNNNN) format", what, value->c_str()));
  return *number;
}

}  // namespace

// Case is ignored, and a repeated option overrides the earlier one. An unknown word returns false
// with nothing taken from args, so the caller can still try it elsewhere.
bool readCheckOption(const std::string& word, tf::ArgCursor& args, RunSettings& settings) {
  if (tf::compareNoCase(word, "json") == 0) {
    settings.json = 1;
  } else if (tf::compareNoCase(word, "maxsize") == 0) {
    settings.maxSize = static_cast<std::int64_t>(
        readNumberWord(args, "promwork: specify -maxsize in bytes (decimal or 0xNNNN)", "size", kSizeLimit));
  } else if (tf::compareNoCase(word, "base") == 0) {
    settings.base = static_cast<std::int64_t>(
        readNumberWord(args, "promwork: specify -base addr (decimal or 0xNNNN)", "base addr", kAddressLimit));
    // Tells an explicit base of 0 apart from no -base at all, which mcs2binOptions treats
    // differently.
    settings.baseGiven = 1;
  } else if (tf::compareNoCase(word, "fill") == 0) {
    const std::string* value = args.nextArg();
    if (value == nullptr) tf::reportError("promwork: specify -fill byte (hex, 00 to FF)");
    const std::optional<std::uint8_t> byte = parseFillByte(*value);
    if (!byte)
      tf::reportError(tf::strFormat("promwork: invalid fill byte [%s]\n    => use one byte in hex: 00 to FF, or 0xNN",
                                    value->c_str()));
    settings.fill = *byte;
  } else {
    return false;
  }
  return true;
}

CompareOptions compareOptions(const RunSettings& settings) {
  return {.json = settings.json != 0, .padFF = settings.padFF != 0, .testChecksums = settings.checksumTest != 0};
}

// Passes base on without looking at baseGiven, so the value settings start with applies when no
// -base is given.
VerifyOptions verifyOptions(const RunSettings& settings) {
  return {.json = settings.json != 0,
          .padFF = settings.padFF != 0,
          .testChecksums = settings.checksumTest != 0,
          .base = static_cast<std::uint64_t>(settings.base)};
}

InfoOptions infoOptions(const RunSettings& settings) {
  InfoOptions options;
  options.json = settings.json != 0;
  options.testChecksums = settings.checksumTest != 0;
  // A negative maxSize means no limit was given, and the option keeps its default.
  if (settings.maxSize >= 0) options.maxSize = static_cast<std::uint64_t>(settings.maxSize);
  // readCount and readStart serve only to show that a range was given; the numbers are parsed
  // again from the words, with limits that go beyond signed 32 bits. The words come as size, then
  // start, while ReadWindow takes the start first.
  if (settings.readCount != -1 || settings.readStart != -1) {
    const std::optional<std::uint64_t> size = parseCheckNumber(settings.readRangeWords[0], kSizeLimit);
    const std::optional<std::uint64_t> start = parseCheckNumber(settings.readRangeWords[1], kAddressLimit);
    if (!size || !start)
      tf::reportError(tf::strFormat("promwork: invalid -readrange [%s %s]\n    => use decimal or hex (0xNNNN) format",
                                    settings.readRangeWords[0].c_str(), settings.readRangeWords[1].c_str()));
    options.window = ReadWindow{*start, *size};
  }
  return options;
}

Mcs2BinOptions mcs2binOptions(const RunSettings& settings) {
  Mcs2BinOptions options;
  options.testChecksums = settings.checksumTest != 0;
  options.fill = static_cast<std::uint8_t>(settings.fill);
  // Set only for an explicit -base; otherwise the option keeps its own default.
  if (settings.baseGiven != 0) options.base = static_cast<std::uint64_t>(settings.base);
  if (settings.maxSize >= 0) options.maxSize = static_cast<std::uint64_t>(settings.maxSize);
  return options;
}

}  // namespace promwork
