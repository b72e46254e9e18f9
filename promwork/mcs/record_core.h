// Intel HEX (MCS-86) records, the pure core: the record type, its checksum,
// finishing a record from its bytes, the record line and the decoding of a
// plain record line. Nothing here reads or writes a channel.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/hex_text.h"
#include "common/kernels/bytes.h"
#include "common/kernels/hex_digits.h"

namespace promwork {

/// One record as read, a plain byte buffer (count = capacity), or the
/// position of an MCS byte stream.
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

/// Whether the checksum byte of a record's bytes as they stand in the line
/// (count, offset, type, data, checksum) is the one that the bytes before
/// it, which add up to `sum`, call for.
inline bool checksumHolds(const std::uint8_t* bytes, std::uint64_t sum) {
  return bytes[4 + bytes[0]] == checksumOfSum(sum);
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
    if (!checksumHolds(bytes.data(), sum)) check.error = RecordError::kChecksum;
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

/// Room for a record's bytes and the bytes decodePlainRecord may write past them.
inline constexpr std::size_t kRecordBytes = 5 + 255 + 8;

/// Decodes the record that stands plain at `p` (':' first, `readable`
/// characters there): its bytes into `bytes` (kRecordBytes) and the sum of
/// those before the checksum byte into `sum`. Returns the record's length in
/// characters, or 0 when it does not stand there whole and plain.
inline std::size_t decodePlainRecord(const char* p, std::size_t readable, std::uint8_t* bytes, std::uint64_t& sum) {
  if (readable < 11) return 0;
  const int hi = tf::hexValue(static_cast<unsigned char>(p[1]));
  const int lo = tf::hexValue(static_cast<unsigned char>(p[2]));
  if ((hi | lo) < 0) return 0;
  const std::size_t count = static_cast<std::size_t>(hi << 4 | lo);
  const std::size_t length = 11 + 2 * count;
  if (readable < length) return 0;
  if (tf::decodeHexPairsSum(p + 1, count + 5, readable - 1, bytes, sum) != count + 5) return 0;
  sum -= bytes[count + 4];
  return length;
}

void releaseRecordData(McsRecord& record);

}  // namespace promwork
