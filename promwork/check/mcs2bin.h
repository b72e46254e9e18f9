// The -mcs2bin operation: the data of an MCS file as a raw binary file, from
// a base address to its highest address, the holes filled.
#pragma once

#include <cstdint>
#include <optional>

#include "common/channel.h"

namespace promwork {

struct Mcs2BinOptions {
  static constexpr std::uint64_t kDefaultMaxSize = std::uint64_t{64} << 20;

  bool testChecksums = true;                ///< a checksum error stops the run
  std::uint8_t fill = 0xFF;                 ///< the byte of every hole
  std::optional<std::uint64_t> base;        ///< the address of the output's first byte; the lowest address without it
  std::uint64_t maxSize = kDefaultMaxSize;  ///< a larger output is refused before anything is written
};

/// Writes the one input's data to `output`, which must be open for raw
/// bytes. Records out of address order are read whole into memory; where
/// records share addresses the later one's bytes are written. Returns 1.
int writeBinaryImage(tf::ChannelList& inputs, tf::Channel& output, const Mcs2BinOptions& options);

}  // namespace promwork
