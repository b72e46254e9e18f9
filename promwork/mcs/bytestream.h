// Walking an MCS file as a byte count or as a stream of addressed bytes.
#pragma once

#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// Bytes from address 0 to the end of the last data record, gaps included;
/// warns about gaps, stops on overlaps and record types above 5.
std::int32_t countMcsBytes(tf::Channel& channel);

/// Hands out the next data byte of the file in record order; 0 when the
/// end-of-file record or the end of the input is reached.
std::int32_t getMcsByte(tf::Channel& channel, std::uint8_t& byte);

/// Like getMcsByte, but hands out every byte left in the current data
/// record at once: returns their number (0 where getMcsByte would) and
/// points `bytes` at them, valid until the next call. absAddress is then the
/// address of the last of them.
std::int32_t getMcsBytes(tf::Channel& channel, const std::uint8_t*& bytes);


/// The stream's position (absAddress is the address of the last byte), or
/// nullptr before the first getMcsByte.
const McsRecord* mcsByteStream();

/// Forgets the stream, so the next getMcsByte starts afresh.
void releaseMcsByteStream();

}  // namespace promwork
