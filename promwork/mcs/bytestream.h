// Walking an MCS file as a byte count or as a stream of addressed bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// Where a file's data records land: the bases its extended address records
/// set. Addresses are 32-bit and wrap.
struct McsAddressState {
  std::uint32_t segmentBase = 0;  ///< 16 times the last type 02 value
  std::uint32_t linearBase = 0;   ///< 65536 times the last type 04 value

  /// Takes the base a type 02 or 04 record sets; other records change nothing.
  void apply(const McsRecord& record);
  /// The address of a data record's byte at `offset`.
  std::uint32_t absolute(std::uint16_t offset) const { return segmentBase + linearBase + offset; }
};

/// Bytes from address 0 to the end of the last data record, gaps included;
/// warns about gaps, stops on overlaps and record types above 5.
std::int32_t countMcsBytes(tf::Channel& channel);

/// Hands out the next data byte of the file in record order; 0 when the
/// end-of-file record or the end of the input is reached.
std::int32_t getMcsByte(tf::Channel& channel, std::uint8_t& byte);

/// Like getMcsByte, but hands out every byte left in the current data
/// record at once: returns their number (0 where getMcsByte would) and
/// points `bytes` at them, valid until the next call. absAddress is then the
/// address of the last of them. With a `runLimit`, the bytes of the data
/// records that continue the last one handed out (readDataRun) may come as
/// one run instead, at most `runLimit` of them: a caller with a limit of its
/// own passes what is left of it, so that the record that passes the limit
/// still comes alone and a report about it names its line.
std::int32_t getMcsBytes(tf::Channel& channel, const std::uint8_t*& bytes, std::size_t runLimit = 0);

/// getMcsBytes's run limit for a caller with no limit of its own.
inline constexpr std::size_t kAnyRunLength = SIZE_MAX;

/// The stream's position (absAddress is the address of the last byte, and
/// address the offset of the current data record, or of a run's first
/// byte), or nullptr before the first getMcsByte.
const McsRecord* mcsByteStream();

/// The address state the current data record of the stream was read in.
const McsAddressState& mcsStreamAddresses();

/// Forgets the stream, so the next getMcsByte starts afresh.
void releaseMcsByteStream();

}  // namespace promwork
