// Raw binary and BIT files to MCS (-bin2mcs): the bytes of each input (those
// after its header for a BIT file) placed one after another from a base
// address, or each at its segment address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/channel.h"
#include "promwork/settings.h"

namespace promwork {

/// Where the inputs go: the address of each, up to the first that cannot go
/// where it should.
struct Placement {
  std::vector<std::uint64_t> addresses;    ///< of the inputs placed, in order
  std::optional<std::uint64_t> refusedAt;  ///< where the next input would start, when it cannot
  /// Why it cannot: its bytes would not end at or below 2^32 (else it would
  /// start below the end of the input before it).
  bool pastTop = false;
};

/// Places inputs of `sizes` bytes: each from where the one before it ends
/// (the first at `base`), or, for each input with an offset (`offsets[i]`,
/// -segaddr), at base + offset; nothing fills the room between them.
Placement placeBinaries(std::span<const std::uint64_t> sizes, std::uint64_t base,
                        std::span<const std::uint64_t> offsets);

struct Bin2McsOptions {
  std::uint64_t base = 0;              ///< -base
  std::vector<std::uint64_t> offsets;  ///< -segaddr, empty when not given
  std::int32_t recordBytes = 32;       ///< the most data bytes of a record
};

/// The options from the run's settings; a -segaddr value that is no address
/// from 0 to 0xFFFFFFFF stops the run.
Bin2McsOptions bin2mcsOptions(const RunSettings& settings);

/// -bin2mcs: reads every input's header and size first and refuses, before
/// the first record is written, a BIT header that is cut short or malformed,
/// a data length field that does not give the bytes after the header, and
/// an input that cannot be placed; then writes the inputs' bytes as MCS,
/// reading each in pieces. The console names each input's place and what
/// its BIT header names.
void convertBinariesToMcs(tf::ChannelList& inputs, tf::Channel& output, const Bin2McsOptions& options);

}  // namespace promwork
