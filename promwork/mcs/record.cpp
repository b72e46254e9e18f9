#include "promwork/mcs/record.h"

#include <algorithm>
#include <cstring>

#include "common/charinput.h"
#include "common/format.h"
#include "common/messages.h"
#include "promwork/settings.h"

namespace promwork {

std::uint8_t recordChecksum(std::span<const std::uint8_t> header, std::span<const std::uint8_t> data) {
  unsigned sum = 0;
  for (std::uint8_t byte : header) sum += byte;
  for (std::uint8_t byte : data) sum += byte;
  return static_cast<std::uint8_t>((256 - sum % 256) % 256);
}

RecordCheck finishRecord(std::span<const std::uint8_t> bytes, McsRecord& record) {
  // count, offset high and low, type, the data, the checksum
  const std::size_t count = bytes[0];
  const std::span<const std::uint8_t> data = bytes.subspan(4, count);
  RecordCheck check;
  record.count = static_cast<std::int32_t>(count);
  record.address = bytes[1] << 8 | bytes[2];
  record.type = bytes[3];
  if (count > 0) record.data.assign(data.begin(), data.end());
  if (record.type == kSegmentRecord || record.type == kLinearRecord) {
    if (count != 2) {
      check.error = RecordError::kDataLength;
      return check;
    }
    record.extValue = data[0] << 8 | data[1];
  }
  check.computed = recordChecksum(bytes.first(4), data);
  if (bytes.size() > 4 + count) {
    record.checksum = bytes[4 + count];
    if (record.checksum != check.computed) check.error = RecordError::kChecksum;
  }
  return check;
}

std::size_t formatRecordLine(char* out, std::uint8_t count, std::uint16_t offset, std::uint8_t type,
                             const std::uint8_t* data, int checksum) {
  const std::uint8_t header[4] = {count, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset),
                                  type};
  char* p = out;
  *p++ = ':';
  for (std::uint8_t byte : header) p = tf::putHexPair(p, byte);
  for (unsigned i = 0; i < count; ++i) p = tf::putHexPair(p, data[i]);
  p = tf::putHexPair(p, checksum < 0 ? recordChecksum(header, {data, count}) : static_cast<unsigned>(checksum));
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

namespace {

// Reports a checksum that does not match when the checks are on, and then
// takes the computed one.
void settleChecksum(tf::Channel& channel, McsRecord& record, const RecordCheck& check) {
  if (check.error == RecordError::kChecksum && runSettings().checksumTest == 1) {
    tf::msgPrint(tf::strFormat("[Line %ld]: Checksum mismatch: Specified [%02X] != Computed [%02X]",
                               static_cast<long>(channel.line()), static_cast<unsigned>(record.checksum),
                               static_cast<unsigned>(check.computed)),
                 20, 1, 1);
    record.checksum = check.computed;
  }
}

// Reads a whole record straight from the channel's buffer when it stands
// there in its plain form (':' and digits with no blanks inside), leaving
// the channel as the general reader would. Returns false without consuming
// the record when it cannot, and the general reader takes over.
bool readPlainRecord(tf::Channel& channel, McsRecord& record) {
  if (channel.pushedBack()) return false;
  tf::ScanWindow scan = tf::beginScan(channel, 1);
  for (;;) {  // white space before the record
    std::size_t i = 0;
    std::int64_t lines = 0;
    while (i < scan.size && tf::isBlank(scan.bytes[i])) {
      if (scan.bytes[i] == '\n') ++lines;
      ++i;
    }
    if (i > 0) {
      tf::endScan(channel, i, scan.bytes[i - 1], lines);
      scan = tf::beginScan(channel, 1);
    } else if (scan.size == 0) {
      return false;
    }
    if (scan.size > 0 && !tf::isBlank(scan.bytes[0])) break;
  }
  if (scan.bytes[0] != ':') return false;
  scan = tf::beginScan(channel, 11);
  if (scan.size < 11) return false;
  const char* p = scan.bytes;
  int hi = hexValue(static_cast<unsigned char>(p[1]));
  int lo = hexValue(static_cast<unsigned char>(p[2]));
  if ((hi | lo) < 0) return false;
  std::size_t count = static_cast<std::size_t>(hi << 4 | lo);
  std::size_t length = 11 + 2 * count;
  scan = tf::beginScan(channel, length);
  if (scan.size < length) return false;
  p = scan.bytes;
  std::uint8_t bytes[260];
  int bad = 0;
  for (std::size_t k = 0; k < count + 5; ++k) {
    int h = hexValue(static_cast<unsigned char>(p[1 + 2 * k]));
    int l = hexValue(static_cast<unsigned char>(p[2 + 2 * k]));
    bad |= h | l;
    bytes[k] = static_cast<std::uint8_t>(h << 4 | l);
  }
  if (bad < 0) return false;
  RecordCheck check = finishRecord({bytes, count + 5}, record);
  if (check.error == RecordError::kDataLength) return false;  // the general reader reports it
  tf::endScan(channel, length, p[length - 1], 0, tf::kPunct, ":");
  settleChecksum(channel, record, check);
  return true;
}

}  // namespace

std::int32_t hexDigitValue(int character, tf::Channel* channel) {
  int value = hexValue(static_cast<unsigned char>(character));
  if (value < 0 || character < 0 || character > 255)
    tf::reportError(tf::strFormat("\nUnknown hex value [%c]", character), channel,
                    channel != nullptr ? 1 : 0);
  return value;
}

std::int32_t readHexField(tf::Channel& channel, int digits, std::int32_t& byteSum) {
  byteSum = 0;
  std::int32_t value = 0;
  for (int k = 0; k < digits; ++k) {
    tf::getDPChar(channel, 1);
    int digit = hexValue(static_cast<unsigned char>(channel.ch()));
    if (digit < 0) tf::reportError("Invalid input file", &channel, 1);
    value = value << 4 | digit;
    if (k % 2 == 1) byteSum += value & 0xFF;
  }
  return value;
}

std::int32_t readMcsRecord(tf::Channel& channel, McsRecord& record) {
  if (readPlainRecord(channel, record)) return 1;
  tf::xParseData(channel, 2);
  if (channel.eof()) return 0;
  if (channel.token().empty() || channel.token()[0] != ':')
    tf::reportError(tf::strFormat("Invalid char [%s]; may not be an MCS file", channel.token().c_str()),
                    &channel, 1);
  std::uint8_t bytes[260];
  std::int32_t part = 0;
  bytes[0] = static_cast<std::uint8_t>(readHexField(channel, 2, part));
  std::int32_t address = readHexField(channel, 4, part);
  bytes[1] = static_cast<std::uint8_t>(address >> 8);
  bytes[2] = static_cast<std::uint8_t>(address);
  bytes[3] = static_cast<std::uint8_t>(readHexField(channel, 2, part));
  const std::size_t count = bytes[0];
  for (std::size_t k = 4; k < 4 + count; ++k) {
    tf::getDPChar(channel, 1);
    int high = hexDigitValue(channel.ch(), &channel);
    tf::getDPChar(channel, 1);
    int low = hexDigitValue(channel.ch(), &channel);
    bytes[k] = static_cast<std::uint8_t>(high << 4 | low);
  }
  // The length is refused before the checksum is read.
  if (finishRecord({bytes, 4 + count}, record).error == RecordError::kDataLength)
    tf::reportError("Rec type must have 2 data bytes", &channel, 1);
  bytes[4 + count] = static_cast<std::uint8_t>(readHexField(channel, 2, part));
  settleChecksum(channel, record, finishRecord({bytes, 5 + count}, record));
  return 1;
}

std::int32_t mcsChecksum(const char* headerHex, const McsRecord* record) {
  std::vector<std::uint8_t> header;
  if (headerHex != nullptr) {
    std::size_t length = std::strlen(headerHex);
    if (length % 2 != 0) tf::reportError(tf::strFormat("Incomplete byte [%s]", headerHex));
    for (std::size_t i = 0; i < length; i += 2) {
      int high = hexDigitValue(static_cast<unsigned char>(headerHex[i]), nullptr);
      int low = hexDigitValue(static_cast<unsigned char>(headerHex[i + 1]), nullptr);
      header.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
  }
  std::span<const std::uint8_t> data;
  if (record != nullptr && record->count > 0)
    data = std::span(record->data).first(std::min(static_cast<std::size_t>(record->count), record->data.size()));
  return recordChecksum(header, data);
}

void releaseRecordData(McsRecord& record) { record.data.clear(); }

}  // namespace promwork
