// Intel HEX (MCS-86) records: the record type, its pure core (checksum,
// finishing a record from its bytes, the record line) and its reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "common/channel.h"
#include "common/hex_text.h"
#include "common/kernels/bytes.h"

namespace promwork {

/// One record as read, a plain byte buffer (count = capacity), or the
/// position of the MCS byte stream.
struct McsRecord {
  std::int32_t count = 0;
  std::int32_t address = -1;
  std::int32_t absAddress = 0;
  std::int32_t extValue = 0;
  std::int32_t cursor = 0;
  std::int32_t type = -1;
  std::int32_t more = 1;
  std::int32_t checksum = 0;
  std::vector<std::uint8_t> data;
};

enum RecordType : std::int32_t {
  kDataRecord = 0,
  kEofRecord = 1,
  kSegmentRecord = 2,
  kStartSegmentRecord = 3,
  kLinearRecord = 4,
  kStartLinearRecord = 5,
};

/// Longest record line: ':' + 2 * (5 + 255) digits + '\n'.
inline constexpr std::size_t kMaxRecordLine = 1 + 2 * (5 + 255) + 1;

/// The checksum byte of a record whose count, offset, type and data bytes
/// add up to `sum`: its two's complement.
inline std::uint8_t checksumOfSum(std::uint64_t sum) { return static_cast<std::uint8_t>(256 - sum); }  // modulo 256

/// The checksum byte of a record whose count, offset, type and data bytes
/// are `header` followed by `data`.
inline std::uint8_t recordChecksum(std::span<const std::uint8_t> header, std::span<const std::uint8_t> data = {}) {
  std::uint64_t sum = tf::byteSum(header.data(), header.size());
  if (!data.empty()) sum += tf::byteSum(data.data(), data.size());
  return checksumOfSum(sum);
}

/// What is wrong with a record's bytes.
enum class RecordError {
  kNone,
  kDataLength,  ///< a type 02 or 04 record without exactly two data bytes
  kChecksum,    ///< the checksum byte is not the computed one
};

struct RecordCheck {
  RecordError error = RecordError::kNone;
  std::uint8_t computed = 0;  ///< the checksum the bytes call for
};

/// Sets the record's fields from its bytes as they stand in the line: the
/// count, the offset (high, low), the type, `count` data bytes and the
/// checksum byte. Bytes that stop before the checksum byte set the fields
/// and check the length only, so that a reader can refuse a wrong length
/// before it reads on. The data is kept only when there is some, and
/// extValue only for types 02 and 04. `sum` is the sum of the bytes before
/// the checksum byte, for a reader that added them up as it decoded them.
inline RecordCheck finishRecord(std::span<const std::uint8_t> bytes, McsRecord& record, std::uint64_t sum) {
  // count, offset high and low, type, the data, the checksum
  const std::size_t count = bytes[0];
  RecordCheck check;
  record.count = static_cast<std::int32_t>(count);
  record.address = bytes[1] << 8 | bytes[2];
  record.type = bytes[3];
  if (count > 0) {
    // A record read into the same record object usually has the length
    // of the one before, most often 16.
    if (record.data.size() == 16 && count == 16) std::memcpy(record.data.data(), bytes.data() + 4, 16);
    else if (record.data.size() == count) std::memcpy(record.data.data(), bytes.data() + 4, count);
    else record.data.assign(bytes.data() + 4, bytes.data() + 4 + count);
  }
  if (record.type == kSegmentRecord || record.type == kLinearRecord) {
    if (count != 2) {
      check.error = RecordError::kDataLength;
      return check;
    }
    record.extValue = bytes[4] << 8 | bytes[5];
  }
  check.computed = checksumOfSum(sum);
  if (bytes.size() > 4 + count) {
    record.checksum = bytes[4 + count];
    if (record.checksum != check.computed) check.error = RecordError::kChecksum;
  }
  return check;
}

inline RecordCheck finishRecord(std::span<const std::uint8_t> bytes, McsRecord& record) {
  return finishRecord(bytes, record, tf::byteSum(bytes.data(), std::min<std::size_t>(bytes.size(), 4 + bytes[0])));
}

/// Formats one record line ending in '\n' into `out` (kMaxRecordLine bytes)
/// and returns its length. The checksum is computed unless one is given.
std::size_t formatRecordLine(char* out, std::uint8_t count, std::uint16_t offset, std::uint8_t type,
                             const std::uint8_t* data, int checksum = -1);

/// What readMcsRecord does with a token that does not start a record.
enum class OtherText {
  IsAnError,  ///< stops the run: "Invalid char [..]; may not be an MCS file"
  EndsInput,  ///< returns kOtherText, the token left in the channel
};

/// readMcsRecord's result for text that is not a record (OtherText::EndsInput).
inline constexpr std::int32_t kOtherText = 2;

/// Reads the next record (any type) with its checksum checked. Returns 1
/// for a record, 0 when only white space and comments are left, kOtherText
/// as `other` says.
std::int32_t readMcsRecord(tf::Channel& channel, McsRecord& record, OtherText other = OtherText::IsAnError);

/// Reads the data records that continue `record`, the data record read
/// last, as long as each stands plain in the channel's buffer after a line
/// end of its own (LF or CR LF), has data, a right checksum and starts where
/// the one before ends, within the same 64 KiB. Their data bytes go to
/// `out`, whole records and at most `room` bytes; the channel and `record`
/// are then as readMcsRecord leaves them after the last one. Returns the
/// number of bytes; 0 when the next record is not such a one, which
/// readMcsRecord then reads and reports as it would.
std::size_t readDataRun(tf::Channel& channel, McsRecord& record, std::uint8_t* out, std::size_t room);

/// What readDataRecords hands each record to.
using RecordTake = void (*)(const void* context, const McsRecord& record);

/// Reads the data records that follow, as long as each stands plain in
/// the channel's buffer after a line end of its own (LF or CR LF) and has
/// data and a right checksum, and hands each to `take` in `record`, as
/// readMcsRecord reads it. `take` must neither read the channel nor report:
/// the channel is as readMcsRecord leaves it only after the last record.
/// Returns the number of records; 0 when the next record is not such a one,
/// which readMcsRecord then reads and reports as it would.
std::size_t readDataRecords(tf::Channel& channel, McsRecord& record, RecordTake take, const void* context);

template <class Take>
std::size_t readDataRecords(tf::Channel& channel, McsRecord& record, const Take& take) {
  return readDataRecords(
      channel, record, [](const void* context, const McsRecord& taken) { (*static_cast<const Take*>(context))(taken); },
      &take);
}

/// Off: every record is read by the general reader, so that tests can
/// compare it with the fast path. On by default.
void setPlainRecordReader(bool on);

/// Reads `digits` hex digits (white space allowed before each) as one
/// number; byteSum receives the sum of its bytes.
std::int32_t readHexField(tf::Channel& channel, int digits, std::int32_t& byteSum);

/// Value 0-15 of a hex digit; stops the run on any other character.
std::int32_t hexDigitValue(int character, tf::Channel* channel);

/// Two's complement of the byte sum of a header text of hex digit pairs
/// and the record's first `count` data bytes.
std::int32_t mcsChecksum(const char* headerHex, const McsRecord* record);

void releaseRecordData(McsRecord& record);

using tf::hexValue;

}  // namespace promwork
