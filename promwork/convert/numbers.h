// MCS data to decimal bytes and 32-bit words, and such numbers back to MCS.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

void convMcs2Dec(tf::Channel* input, tf::Channel& output, ReaderOptions reading);
void convDec2Mcs(tf::Channel* input, tf::Channel& output);
/// numberFormat: 0 eight hex digits, 1 unsigned decimal, 2 signed decimal.
void convMcs2Long(tf::Channel* input, tf::Channel& output, int numberFormat, ReaderOptions reading);
/// numberFormat: 0 eight hex digits, 1 decimal.
void convLong2Mcs(tf::Channel* input, tf::Channel& output, int numberFormat);

/// Reads up to block.count white-space delimited numbers, one byte each
/// (the low 8 bits), into block.data; lowers count at the end of the input.
/// Returns 0 when the input was already at its end.
std::int32_t readDecBlock(tf::Channel& input, McsRecord& block);

/// Reads 32-bit values, four bytes each with the least significant first,
/// while block.data has room for four more bytes; lowers count at the end of
/// the input. numberFormat: 0 eight hex digits, 1 decimal. Returns 0 when
/// the input was already at its end.
std::int32_t readLongBlock(tf::Channel& input, McsRecord& block, int numberFormat);

// The digit kernels of the readers above, eight characters to a machine
// word. The functions in `scalar` are their reference forms, one character
// at a time, with the same results for every input.

/// The length of the run of decimal digits at the start of text[0, 16), at
/// most 16, and in `value` the number those digits spell. Reads text[0, 16).
std::size_t decimalRun16(const char* text, std::uint64_t& value);

/// Whether text[0, 8) are eight hex digits (either case); if so, `word` is
/// their value. Reads text[0, 8).
bool hexWord8(const char* text, std::uint32_t& word);

/// What byteTokens64 took from its characters.
struct TokenRun {
  std::size_t consumed;   // characters, from the first
  std::size_t tokens;     // values stored
  std::size_t lineFeeds;  // line feeds among the consumed characters
};

/// The leading plain byte tokens of text[0, 64): white space, then one to
/// three decimal digits followed by white space, over and over. Stores the
/// low 8 bits of each token's value at out[0, tokens) (and may write the
/// rest of out[0, 32)) and consumes the tokens, the white space after each
/// and any white space after the last; stops in front of anything else (a
/// longer token, one that runs past text[64), other characters). The vector
/// form of the byte reader's inner loop.
TokenRun byteTokens64(const char* text, std::uint8_t* out);

/// byteTokens64 over and over, each time on what the last left, while
/// text[0, readable) has 64 characters left and out[0, maxTokens) room for
/// 32 more tokens, until one takes nothing.
TokenRun byteTokenRuns(const char* text, std::size_t readable, std::size_t maxTokens, std::uint8_t* out);

/// The word reader's counterpart of byteTokens64 over text[0, 64 * blocks):
/// tokens of one to sixteen decimal digits, each stored as its value, at
/// most 4294967295, in four bytes with the least significant first at
/// out[0, 4 * maxTokens). Takes at most maxTokens (at least 1) tokens; after
/// the last of those only the one white-space character behind it is
/// consumed.
TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens, std::uint8_t* out);

namespace scalar {
std::size_t decimalRun16(const char* text, std::uint64_t& value);
bool hexWord8(const char* text, std::uint32_t& word);
TokenRun byteTokens64(const char* text, std::uint8_t* out);
TokenRun byteTokenRuns(const char* text, std::size_t readable, std::size_t maxTokens, std::uint8_t* out);
TokenRun wordTokenBlocks(const char* text, std::size_t blocks, std::size_t maxTokens, std::uint8_t* out);
}  // namespace scalar

}  // namespace promwork
