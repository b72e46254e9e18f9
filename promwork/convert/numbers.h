// MCS data to decimal bytes and 32-bit words, and such numbers back to MCS.
#pragma once

#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

void convMcs2Dec(tf::Channel* input, tf::Channel& output, ReaderOptions reading);
void convDec2Mcs(tf::Channel* input, tf::Channel& output, std::int32_t recordBytes);
/// numberFormat: 0 eight hex digits, 1 unsigned decimal, 2 signed decimal.
void convMcs2Long(tf::Channel* input, tf::Channel& output, int numberFormat, ReaderOptions reading);
/// numberFormat: 0 eight hex digits, 1 decimal.
void convLong2Mcs(tf::Channel* input, tf::Channel& output, int numberFormat, std::int32_t recordBytes);

/// How the number readers below read their tokens: the plain ones straight
/// from the input's buffer (tf::scanPlainTokens) and the rest through
/// xParseData, or all of them through xParseData. The two give the same
/// values and leave the input the same; the second is there to show it.
enum class TokenPath { Scan, Tokenizer };

/// Reads up to block.count white-space delimited numbers, one byte each
/// (the low 8 bits), into block.data; lowers count at the end of the input.
/// Returns 0 when the input was already at its end.
std::int32_t readDecBlock(tf::Channel& input, McsRecord& block, TokenPath path = TokenPath::Scan);

/// Reads 32-bit values, four bytes each with the least significant first,
/// while block.data has room for four more bytes; lowers count at the end of
/// the input. numberFormat: 0 eight hex digits, 1 decimal. Returns 0 when
/// the input was already at its end.
std::int32_t readLongBlock(tf::Channel& input, McsRecord& block, int numberFormat, TokenPath path = TokenPath::Scan);

}  // namespace promwork
