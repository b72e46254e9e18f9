/*
 * Lays out one record line in the caller's buffer, summing the data bytes in the same pass that
 * turns them into digits, and empties a record's data.
 */
#include "promwork/mcs/record_core.h"

#include "common/hex_text.h"

namespace promwork {

std::size_t formatRecordLine(char* out, std::uint8_t count, std::uint16_t offset, std::uint8_t type,
                             const std::uint8_t* data, int checksum) {
  const unsigned high = offset >> 8;
  const unsigned low = offset & 0xFFu;
  char* p = out;
  *p++ = ':';
  p = tf::putHexPair(p, count);
  p = tf::putHexPair(p, high);
  p = tf::putHexPair(p, low);
  p = tf::putHexPair(p, type);
  const std::uint64_t dataSum = tf::encodeHexPairsSum(data, count, p);
  p += 2 * static_cast<std::size_t>(count);
  // Count 2, offset 0, type 4 and data 00 01 add up to 7, giving F9.
  if (checksum < 0) checksum = checksumOfSum(count + high + low + type + dataSum);
  p = tf::putHexPair(p, static_cast<unsigned>(checksum));
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

// The other fields, count included, keep their values.
void releaseRecordData(McsRecord& record) { record.data.clear(); }

}  // namespace promwork
