// Zero and one bit count of an MCS file, and the bit walk of a
// configuration bitstream that the read-write format image shares.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "common/byte_table.h"
#include "common/channel.h"
#include "common/kernels/helpers.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// Bits of a configuration bitstream, walked from bit 0 to bit 7 of each
/// byte in file order. A 1 bit is counted only once a 0 bit follows it: the
/// 1 bits after the last 0 bit are the padding of the PROM image.
struct CfgBitTally {
  std::int64_t zeros = 0;
  std::int64_t ones = 0;         ///< 1 bits followed by a 0 bit somewhere later
  std::int64_t pendingOnes = 0;  ///< 1 bits since the last 0 bit
};

namespace detail {

// The 1 bits above the highest 0 bit of each byte value (a table: the
// portable build has no instruction for it).
inline constexpr std::array<std::uint8_t, 256> kOnesAbove =
    tf::byteTable<std::uint8_t>([](unsigned value) { return std::countl_one(static_cast<std::uint8_t>(value)); });

}  // namespace detail

/// The tally after one more byte.
constexpr CfgBitTally tallyCfgBits(CfgBitTally tally, std::uint8_t byte) {
  if (byte == 0xFF) {
    tally.pendingOnes += 8;
    return tally;
  }
  // The 1 bits above the highest 0 bit wait; all others are followed by it.
  const int ones = tf::kByteOnes[byte];
  const int onesAbove = detail::kOnesAbove[byte];
  tally.zeros += 8 - ones;
  tally.ones += tally.pendingOnes + (ones - onesAbove);
  tally.pendingOnes = onesAbove;
  return tally;
}

/// The tally after a run of bytes: the same as tallyCfgBits byte by byte,
/// with the bits counted a block at a time.
CfgBitTally tallyCfgRun(CfgBitTally tally, const std::uint8_t* bytes, std::size_t n);

/// Bytes up to and including the last byte that holds a 0 bit.
constexpr std::int64_t countedBytes(const CfgBitTally& tally) { return (tally.zeros + tally.ones + 7) / 8; }

/// Most data bytes a bit count takes: their bits must stay countable in a
/// signed 32-bit number.
inline constexpr std::int64_t kMaxCountedBytes = INT32_MAX / 8;

/// The counts of one pass over an MCS file's data bytes.
struct McsBitCount {
  std::int64_t total = 0;  ///< data bytes read
  CfgBitTally bits;        ///< in data mode every 1 bit is in `ones`
};

/// Reads every data byte of the open input through the byte stream and
/// counts its bits, as a bitstream (`asBitstream`) or as plain data. Stops
/// the run when the file holds more than `byteLimit` data bytes.
McsBitCount countMcsBits(tf::Channel& input, ReaderOptions reading, bool asBitstream,
                         std::int64_t byteLimit = kMaxCountedBytes);

void countMcs01(tf::Channel* input, bool isData, ReaderOptions reading);

}  // namespace promwork
