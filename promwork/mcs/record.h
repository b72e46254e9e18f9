// Reading Intel HEX (MCS-86) records from a channel: the general reader,
// the fast path for records that stand plain in the channel's buffer, and
// the runs of plain data records read in one call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/channel.h"
#include "common/hex_text.h"
#include "promwork/mcs/record_core.h"

namespace promwork {

/// How the record readers read, as the operation that reads is told.
struct ReaderOptions {
  /// A checksum that does not match is reported, and the computed one taken;
  /// off, the record keeps the checksum its line gives.
  bool checksumTest = true;
  /// Records that stand plain in the channel's buffer are read straight
  /// from it. Only tests turn it off, to compare the general reader with it.
  bool plainPath = true;
};

/// What readMcsRecord does with a token that does not start a record.
enum class OtherText {
  IsAnError,  ///< stops the run: "Invalid char [..]; may not be an MCS file"
  EndsInput,  ///< returns kOtherText, the token left in the channel
};

/// readMcsRecord's result for text that is not a record (OtherText::EndsInput).
inline constexpr std::int32_t kOtherText = 2;

/// Reads the next record (any type), its checksum checked as `options`
/// say. Returns 1 for a record, 0 when only white space and comments are
/// left, kOtherText as `other` says.
std::int32_t readMcsRecord(tf::Channel& channel, McsRecord& record, ReaderOptions options,
                           OtherText other = OtherText::IsAnError);

/// Reads the data records that continue `record`, the data record read
/// last, as long as each stands plain in the channel's buffer after a line
/// end of its own (LF or CR LF), has data, a right checksum and starts where
/// the one before ends, within the same 64 KiB. Their data bytes go to
/// `out`, whole records and at most `room` bytes; the channel and `record`
/// are then as readMcsRecord leaves them after the last one. Returns the
/// number of bytes; 0 when the next record is not such a one, which
/// readMcsRecord then reads and reports as it would.
std::size_t readDataRun(tf::Channel& channel, McsRecord& record, ReaderOptions options, std::uint8_t* out,
                        std::size_t room);

/// What readDataRecords hands each record to.
using RecordTake = void (*)(const void* context, const McsRecord& record);

/// Reads the data records that follow, as long as each stands plain in
/// the channel's buffer after a line end of its own (LF or CR LF) and has
/// data and a right checksum, and hands each to `take` in `record`, as
/// readMcsRecord reads it. `take` must neither read the channel nor report:
/// the channel is as readMcsRecord leaves it only after the last record.
/// Returns the number of records; 0 when the next record is not such a one,
/// which readMcsRecord then reads and reports as it would.
std::size_t readDataRecords(tf::Channel& channel, McsRecord& record, ReaderOptions options, RecordTake take,
                            const void* context);

template <class Take>
std::size_t readDataRecords(tf::Channel& channel, McsRecord& record, ReaderOptions options, const Take& take) {
  return readDataRecords(
      channel, record, options,
      [](const void* context, const McsRecord& taken) { (*static_cast<const Take*>(context))(taken); }, &take);
}

/// Reads `digits` hex digits (white space allowed before each) as one number.
std::int32_t readHexField(tf::Channel& channel, int digits);

/// Value 0-15 of a hex digit; stops the run on any other character.
std::int32_t hexDigitValue(int character, tf::Channel* channel);

/// Two's complement of the byte sum of a header text of hex digit pairs
/// and the record's first `count` data bytes.
std::int32_t mcsChecksum(const char* headerHex, const McsRecord* record);

using tf::hexValue;

}  // namespace promwork
