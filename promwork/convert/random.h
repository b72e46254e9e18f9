// MCS files of pseudo-random data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/channel.h"

namespace promwork {

void genRandomMcs(tf::Channel* input, tf::Channel& output, std::int32_t kbits, std::int32_t recordBytes);

/// `n` draws of the generator of the random images: the 32-bit `state`
/// stepped as state * 214013 + 2531011, each draw the byte of bits 16 to 23
/// of the new state. `state` is left after the last draw.
void drawRandomBytes(std::uint32_t& state, std::uint8_t* out, std::size_t n);

}  // namespace promwork
