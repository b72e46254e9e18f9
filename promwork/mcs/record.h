// Intel HEX (MCS-86) records: the record type, its reader and the checksum.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/channel.h"

namespace promwork {

/// One record as read, a plain byte buffer (count = capacity), or the
/// position of the MCS byte stream.
struct McsRecord {
  std::int32_t count = 0;
  std::int32_t address = -1;
  std::int32_t absAddress = 0;
  std::int32_t linearBase = 0;
  std::int32_t segmentBase = 0;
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
std::int32_t readMcsRecord(tf::Channel& channel, McsRecord& record,
                           OtherText other = OtherText::IsAnError);

/// Reads `digits` hex digits (white space allowed before each) as one
/// number; byteSum receives the sum of its bytes.
std::int32_t readHexField(tf::Channel& channel, int digits, std::int32_t& byteSum);

/// Value 0-15 of a hex digit; stops the run on any other character.
std::int32_t hexDigitValue(int character, tf::Channel* channel);

/// Two's complement of the byte sum of a header text of hex digit pairs
/// and the record's first `count` data bytes.
std::int32_t mcsChecksum(const char* headerHex, const McsRecord* record);

void releaseRecordData(McsRecord& record);

/// Value of a hex digit character, or -1 (no report).
inline int hexValue(unsigned char c) {
  extern const std::int8_t kHexValue[256];
  return kHexValue[c];
}

}  // namespace promwork
