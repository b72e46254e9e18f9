// HEX text to MCS and back, and the HEX text reformatter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

void convHex2Mcs(tf::Channel* input, tf::Channel& output, std::int32_t recordBytes);
void convMcs2Hex(tf::Channel* input, tf::Channel& output, ReaderOptions reading);
void reformatHex(tf::Channel* input, tf::Channel& output);

/// Reads up to block.count bytes of HEX text into block.data; lowers count
/// at the end of the file. Returns 0 when the input was already at its end.
std::int32_t readHexBlock(tf::Channel& channel, McsRecord& block);

struct HexTextRun {
  std::size_t consumed;  // characters
  std::size_t bytes;
};

/// Decodes HEX text into up to `wanted` bytes at `out`: pairs of digits,
/// blanks between them and digits of a byte split by blanks. Stops at the
/// end of the text (leaving its last character), after `wanted` bytes or
/// at a character that is not a digit, for the caller to read from there.
/// `out` may be written up to `wanted` bytes whatever the result.
HexTextRun decodeHexText(const char* text, std::size_t size, std::uint8_t* out, std::size_t wanted);

namespace scalar {
/// The reference form of decodeHexText, one character at a time.
HexTextRun decodeHexText(const char* text, std::size_t size, std::uint8_t* out, std::size_t wanted);
}  // namespace scalar

}  // namespace promwork
