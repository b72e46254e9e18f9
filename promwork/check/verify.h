// The -verify operation: a raw read-back of a part checked against the MCS
// image that was programmed into it.
#pragma once

#include <cstdint>

#include "common/channel.h"
#include "promwork/check/compare.h"

namespace promwork {

struct VerifyOptions {
  bool json = false;
  bool padFF = false;         ///< the image's holes the read-back covers must read 0xFF
  bool testChecksums = true;  ///< a checksum error stops the run
  std::uint64_t base = 0;     ///< the address of the read-back's first byte
};

/// Checks the read-back (the second input) against the image (the first);
/// returns kFoundDifferences when they differ, else 1.
int verifyReadback(tf::ChannelList& inputs, tf::Channel& output, const VerifyOptions& options);

}  // namespace promwork
