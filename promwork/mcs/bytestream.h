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
std::int32_t countMcsBytes(tf::Channel& channel, ReaderOptions options);

/// Stops the run: `input` holds more bytes than a signed 32-bit count holds.
[[noreturn]] void tooManyBytes(tf::Channel& input);

/// getMcsBytes's run limit for a caller with no limit of its own.
inline constexpr std::size_t kAnyRunLength = SIZE_MAX;

/// The data bytes of one MCS file in record order, each with its address:
/// an operation makes one for each file it reads, and streams may read
/// their files side by side. A stream delivers until the end-of-file record;
/// after it every call returns 0. At the end of the input without one a
/// call returns 0 and the next one reads on (and gets 0 again from a channel
/// at its end). The channel must outlive the stream.
class McsByteStream {
 public:
  McsByteStream(tf::Channel& channel, ReaderOptions options);
  McsByteStream(const McsByteStream&) = delete;
  McsByteStream& operator=(const McsByteStream&) = delete;

  /// Hands out the next data byte: 1, or 0 when the end-of-file record or
  /// the end of the input is reached.
  std::int32_t getMcsByte(std::uint8_t& byte);

  /// Like getMcsByte, but hands out every byte left in the current data
  /// record at once: returns their number (0 where getMcsByte would) and
  /// points `bytes` at them, valid until the next call. absAddress is then
  /// the address of the last of them. With a `runLimit`, the bytes of the
  /// data records that continue the last one handed out (readDataRun) may
  /// come as one run instead, at most `runLimit` of them: a caller with a
  /// limit of its own passes what is left of it, so that the record that
  /// passes the limit still comes alone and a report about it names its line.
  std::int32_t getMcsBytes(const std::uint8_t*& bytes, std::size_t runLimit = 0);

  /// The stream's position: absAddress is the address of the last byte
  /// handed out, address the offset of the current data record, or of a
  /// run's first byte.
  const McsRecord& position() const { return position_; }

  /// The address of the current data record's first byte, or of a run's:
  /// that of the first byte handed out by a getMcsBytes that read it.
  std::uint32_t firstAddress() const { return addresses_.absolute(static_cast<std::uint16_t>(position_.address)); }

 private:
  bool nextDataRecord();

  tf::Channel& channel_;
  ReaderOptions options_;
  McsRecord position_;  ///< count, cursor, address, absAddress and more; no data
  McsAddressState addresses_;
  McsRecord next_;                       ///< the record read last
  const std::uint8_t* bytes_ = nullptr;  ///< the position's bytes: next_'s data, or run_
  std::uint8_t run_[4096];               ///< the data of records read as one run
};

}  // namespace promwork
