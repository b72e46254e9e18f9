#include "promwork/mcs/record.h"

#include <cstring>

#include "common/charinput.h"
#include "common/format.h"
#include "common/messages.h"
#include "promwork/settings.h"

namespace promwork {

const std::int8_t kHexValue[256] = {
#define X16 -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1
    X16, X16, X16,
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  -1, -1, -1, -1, -1, -1,  // 0x30
    -1, 10, 11, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 0x40
    X16,
    -1, 10, 11, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1,  // 0x60
    X16, X16, X16, X16, X16, X16, X16, X16, X16,
#undef X16
};

namespace {

void reportChecksumMismatch(tf::Channel& channel, McsRecord& record, std::int32_t computed) {
  if (record.checksum != computed && runSettings().checksumTest == 1) {
    tf::msgPrint(tf::strFormat("[Line %ld]: Checksum mismatch: Specified [%02X] != Computed [%02X]",
                               static_cast<long>(channel.line), static_cast<unsigned>(record.checksum),
                               static_cast<unsigned>(computed)),
                 tf::kBlankAround, tf::To::Both);
    record.checksum = computed;
  }
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a whole record straight from the channel's buffer when it stands
// there in its plain form (':' and digits with no blanks inside). Leaves the
// channel exactly as the general reader would; returns false without
// consuming the record when it cannot, and the general reader takes over.
bool readPlainRecord(tf::Channel& channel, McsRecord& record) {
  if (channel.charTaken != 1) return false;
  std::size_t avail = 0;
  const char* p = channel.peek(1, avail);
  for (;;) {  // white space before the record
    std::size_t i = 0;
    while (i < avail && isBlank(p[i])) {
      if (p[i] == '\n' && channel.line < INT32_MAX) ++channel.line;
      ++i;
    }
    if (i > 0) {
      channel.ch = static_cast<unsigned char>(p[i - 1]);
      channel.skip(i);
      p += i;
      avail -= i;
    }
    if (avail > 0) break;
    p = channel.peek(1, avail);
    if (avail == 0) return false;
  }
  if (p[0] != ':') return false;
  p = channel.peek(11, avail);
  if (avail < 11) return false;
  int hi = hexValue(static_cast<unsigned char>(p[1]));
  int lo = hexValue(static_cast<unsigned char>(p[2]));
  if ((hi | lo) < 0) return false;
  std::size_t count = static_cast<std::size_t>(hi << 4 | lo);
  std::size_t length = 11 + 2 * count;
  p = channel.peek(length, avail);
  if (avail < length) return false;
  unsigned char bytes[260];
  int bad = 0;
  unsigned sum = 0;
  auto decode = [&](std::size_t k) {
    int h = hexValue(static_cast<unsigned char>(p[1 + 2 * k]));
    int l = hexValue(static_cast<unsigned char>(p[2 + 2 * k]));
    bad |= h | l;
    bytes[k] = static_cast<unsigned char>(h << 4 | l);
    sum += bytes[k];
  };
  decode(0);
  decode(1);
  decode(2);
  decode(3);
  for (std::size_t k = 4; k < count + 5; ++k) decode(k);
  if (bad < 0) return false;
  std::int32_t type = bytes[3];
  if ((type == kSegmentRecord || type == kLinearRecord) && count != 2) return false;

  record.count = static_cast<std::int32_t>(count);
  record.address = bytes[1] << 8 | bytes[2];
  record.type = type;
  if (count > 0) record.data.assign(bytes + 4, bytes + 4 + count);
  if (type == kSegmentRecord || type == kLinearRecord) record.extValue = bytes[4] << 8 | bytes[5];
  record.checksum = bytes[4 + count];
  std::int32_t computed = static_cast<std::int32_t>((256 - (sum - bytes[4 + count]) % 256) % 256);
  channel.skip(length);
  channel.text.assign(1, ':');
  channel.token.assign(1, ':');
  channel.tokenKind = tf::kPunct;
  channel.ch = static_cast<unsigned char>(p[length - 1]);
  channel.charTaken = 1;
  reportChecksumMismatch(channel, record, computed);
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
    int digit = hexValue(static_cast<unsigned char>(channel.ch));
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
  if (channel.token.empty() || channel.token[0] != ':')
    tf::reportError(tf::strFormat("Invalid char [%s]; may not be an MCS file", channel.token.c_str()),
                    &channel, 1);
  std::int32_t part = 0;
  std::int32_t sum = 0;
  record.count = readHexField(channel, 2, part);
  sum += part;
  record.address = readHexField(channel, 4, part);
  sum += part;
  record.type = readHexField(channel, 2, part);
  sum += part;
  if (record.count >= 1) {
    record.data.resize(static_cast<std::size_t>(record.count));
    for (std::uint8_t& byte : record.data) {
      tf::getDPChar(channel, 1);
      int high = hexDigitValue(channel.ch, &channel);
      tf::getDPChar(channel, 1);
      int low = hexDigitValue(channel.ch, &channel);
      byte = static_cast<std::uint8_t>(high << 4 | low);
      sum = (sum + byte) % 256;
    }
  }
  std::int32_t computed = (256 - sum % 256) % 256;
  if (record.type == kSegmentRecord || record.type == kLinearRecord) {
    if (record.count != 2) tf::reportError("Rec type must have 2 data bytes", &channel, 1);
    record.extValue = record.data[0] << 8 | record.data[1];
  }
  record.checksum = readHexField(channel, 2, part);
  reportChecksumMismatch(channel, record, computed);
  return 1;
}

std::int32_t mcsChecksum(const char* headerHex, const McsRecord* record) {
  unsigned sum = 0;
  if (headerHex != nullptr) {
    std::size_t length = std::strlen(headerHex);
    if (length % 2 != 0) tf::reportError(tf::strFormat("Incomplete byte [%s]", headerHex));
    for (std::size_t i = 0; i < length; i += 2) {
      int high = hexDigitValue(static_cast<unsigned char>(headerHex[i]), nullptr);
      int low = hexDigitValue(static_cast<unsigned char>(headerHex[i + 1]), nullptr);
      sum += static_cast<unsigned>(high << 4 | low);
    }
  }
  if (record != nullptr && record->count > 0) {
    std::size_t n = std::min(static_cast<std::size_t>(record->count), record->data.size());
    for (std::size_t i = 0; i < n; ++i) sum += record->data[i];
  }
  return static_cast<std::int32_t>((256 - sum % 256) % 256);
}

void releaseRecordData(McsRecord& record) { record.data.clear(); }

}  // namespace promwork
