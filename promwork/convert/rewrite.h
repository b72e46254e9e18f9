// Record-by-record rewriting of MCS files: checksums, bit reversal, rotation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

void recalcMcsChecksums(tf::Channel* input, tf::Channel& output, ReaderOptions reading);
void reverseMcsBytes(tf::Channel* input, tf::Channel& output, ReaderOptions reading);
void rotateMcsBytes(tf::Channel* input, tf::Channel& output, int bits, ReaderOptions reading);

/// The byte with its bit order reversed (bit 0 <-> bit 7, ...).
std::uint8_t reverseBits(std::uint8_t byte);

/// The byte rotated left by `bits` (0 to 7) within itself.
std::uint8_t rotateLeft(std::uint8_t byte, int bits);

/// reverseBits and rotateLeft over bytes[0, n), in place: sixteen bytes a
/// step with SSE2, eight in a 64-bit word for what is left. The functions in
/// `scalar` are their reference forms, one byte at a time, with the same
/// results for every input; the portable runs take those.
void reverseBitsOf(std::uint8_t* bytes, std::size_t n);
void rotateLeftOf(std::uint8_t* bytes, std::size_t n, int bits);

namespace scalar {
void reverseBitsOf(std::uint8_t* bytes, std::size_t n);
void rotateLeftOf(std::uint8_t* bytes, std::size_t n, int bits);
}  // namespace scalar

/// The matcher of the bit pattern 0, 0, 1, 0: the next state (0-3, the
/// length of the part matched so far) after `bit`, or kPatternFound.
inline constexpr int kPatternFound = 4;
int nextPatternState(int state, int bit);

}  // namespace promwork
