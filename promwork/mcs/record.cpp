#include "promwork/mcs/record.h"

#include <algorithm>
#include <cstring>

#include "common/charinput.h"
#include "common/format.h"
#include "common/kernels/hex_digits.h"
#include "common/messages.h"

namespace promwork {

namespace {

// Reports a checksum that does not match when the checks are on, and then
// takes the computed one.
void settleChecksum(tf::Channel& channel, McsRecord& record, const RecordCheck& check, ReaderOptions options) {
  if (check.error == RecordError::kChecksum && options.checksumTest) {
    tf::msgPrint(tf::strFormat("[Line %ld]: Checksum mismatch: Specified [%02X] != Computed [%02X]",
                               static_cast<long>(channel.line()), static_cast<unsigned>(record.checksum),
                               static_cast<unsigned>(check.computed)),
                 tf::kBlankAround, tf::To::Both);
    record.checksum = check.computed;
  }
}

// The window a plain record is read from: a CR LF before it, the longest
// record and the characters the decoder may read past it.
constexpr std::size_t kRecordWindow = 2 + kMaxRecordLine + 16;

// Reads a whole record straight from the channel's buffer when it stands
// there in its plain form (':' and digits with no blanks inside), leaving
// the channel as the general reader would. Returns false without consuming
// the record when it cannot, and the general reader takes over.
bool readPlainRecord(tf::Channel& channel, McsRecord& record, ReaderOptions options) {
  if (channel.pushedBack()) return false;
  tf::ScanWindow scan = tf::beginScan(channel, kRecordWindow);
  std::size_t i = 0;  // white space before the record
  std::int64_t lines = 0;
  // The line end of the record before, most often.
  if (scan.size >= 3 && scan.bytes[0] == '\r' && scan.bytes[1] == '\n') i = 2, lines = 1;
  else if (scan.size >= 2 && scan.bytes[0] == '\n') i = 1, lines = 1;
  for (;;) {
    while (i < scan.size && tf::isBlank(scan.bytes[i])) {
      if (scan.bytes[i] == '\n') ++lines;
      ++i;
    }
    if (i < scan.size) break;
    if (i > 0) tf::endScan(channel, i, scan.bytes[i - 1], lines);
    i = 0;
    lines = 0;
    scan = tf::beginScan(channel, kRecordWindow);
    if (scan.size == 0) return false;
  }
  // The blanks are consumed with the record, or by the general reader.
  if (scan.bytes[i] != ':') return false;
  if (scan.size < i + kRecordWindow) scan = tf::beginScan(channel, i + kRecordWindow);
  const char* p = scan.bytes + i;
  std::uint8_t bytes[kRecordBytes];
  std::uint64_t sum = 0;
  const std::size_t length = decodePlainRecord(p, scan.size - i, bytes, sum);
  if (length == 0) return false;
  RecordCheck check = finishRecord({bytes, bytes[0] + 5u}, record, sum);
  if (check.error == RecordError::kDataLength) return false;  // the general reader reports it
  tf::endScan(channel, i + length, p[length - 1], lines, tf::kPunct, ":");
  if (check.error != RecordError::kNone) settleChecksum(channel, record, check, options);
  return true;
}

}  // namespace

std::int32_t hexDigitValue(int character, tf::Channel* channel) {
  int value = hexValue(static_cast<unsigned char>(character));
  if (value < 0 || character < 0 || character > 255)
    tf::reportError(tf::strFormat("\nUnknown hex value [%c]", character), channel, channel != nullptr ? 1 : 0);
  return value;
}

std::int32_t readHexField(tf::Channel& channel, int digits) {
  std::int32_t value = 0;
  for (int k = 0; k < digits; ++k) {
    tf::getDPChar(channel, 1);
    int digit = hexValue(static_cast<unsigned char>(channel.ch()));
    if (digit < 0) tf::reportError("Invalid input file", &channel, 1);
    value = value << 4 | digit;
  }
  return value;
}

namespace {

// Reads the data records that follow, each standing plain in the channel's
// buffer after a line end of its own (LF or CR LF) with data and a right
// checksum, as long as `take(bytes, sum)` takes them: it sees a record's
// bytes as decoded and the sum of those before the checksum byte, and
// returns false to leave the record unread. The channel is then as
// readMcsRecord leaves it after the last record taken; while `take` runs, it
// is not yet. Returns the number of records taken.
template <class Take>
std::size_t takePlainDataRecords(tf::Channel& channel, ReaderOptions options, Take&& take) {
  if (!options.plainPath || channel.pushedBack()) return 0;
  std::uint8_t bytes[kRecordBytes];
  std::size_t records = 0;
  for (bool more = true; more;) {
    // One window at a time; the records taken from it are consumed at its end.
    const tf::ScanWindow scan = tf::beginScan(channel, kRecordWindow);
    std::size_t consumed = 0;
    std::int64_t lines = 0;
    for (;;) {
      if (consumed > 0 && scan.size - consumed < kRecordWindow) break;  // a new window
      // The line end of the record before, then the record.
      std::size_t i = consumed;
      if (i < scan.size && scan.bytes[i] == '\r') ++i;
      if (i + 1 >= scan.size || scan.bytes[i] != '\n' || scan.bytes[i + 1] != ':') {
        more = false;
        break;
      }
      ++i;
      std::uint64_t sum = 0;
      const std::size_t length = decodePlainRecord(scan.bytes + i, scan.size - i, bytes, sum);
      const std::size_t count = length > 0 ? bytes[0] : 0;
      if (count == 0 || bytes[3] != kDataRecord || !checksumHolds(bytes, sum) || !take(bytes, sum)) {
        more = false;
        break;
      }
      consumed = i + length;
      ++lines;
      ++records;
    }
    if (consumed == 0) break;
    tf::endScan(channel, consumed, scan.bytes[consumed - 1], lines, tf::kPunct, ":");
  }
  return records;
}

}  // namespace

std::size_t readDataRun(tf::Channel& channel, McsRecord& record, ReaderOptions options, std::uint8_t* out,
                        std::size_t room) {
  if (record.type != kDataRecord || record.count <= 0) return 0;
  std::size_t next = static_cast<std::size_t>(record.address) + static_cast<std::size_t>(record.count);
  std::size_t taken = 0;
  std::uint8_t last[5 + 255];  // the last record taken: its header and checksum, its data in `out`
  std::size_t lastAt = 0;
  const std::size_t records = takePlainDataRecords(channel, options, [&](const std::uint8_t* bytes, std::uint64_t) {
    const std::size_t count = bytes[0];
    if (static_cast<std::size_t>(bytes[1] << 8 | bytes[2]) != next || next + count > 0x10000 || count > room - taken)
      return false;
    if (count == 16) std::memcpy(out + taken, bytes + 4, 16);  // the usual record
    else std::memcpy(out + taken, bytes + 4, count);
    std::memcpy(last, bytes, 4);
    last[4 + count] = bytes[4 + count];
    lastAt = taken;
    taken += count;
    next += count;
    return true;
  });
  if (records > 0) {
    std::memcpy(last + 4, out + lastAt, last[0]);
    finishRecord({last, last[0] + 5u}, record);
  }
  return taken;
}

std::size_t readDataRecords(tf::Channel& channel, McsRecord& record, ReaderOptions options, RecordTake take,
                            const void* context) {
  return takePlainDataRecords(channel, options, [&](const std::uint8_t* bytes, std::uint64_t sum) {
    finishRecord({bytes, bytes[0] + 5u}, record, sum);
    take(context, record);
    return true;
  });
}

std::int32_t readMcsRecord(tf::Channel& channel, McsRecord& record, ReaderOptions options, OtherText other) {
  if (options.plainPath && readPlainRecord(channel, record, options)) return 1;
  tf::xParseData(channel, 2);
  if (channel.eof()) return 0;
  if (channel.token().empty() || channel.token()[0] != ':') {
    if (other == OtherText::EndsInput) return kOtherText;
    tf::reportError(tf::strFormat("Invalid char [%s]; may not be an MCS file", channel.token().c_str()), &channel, 1);
  }
  std::uint8_t bytes[260];
  bytes[0] = static_cast<std::uint8_t>(readHexField(channel, 2));
  std::int32_t address = readHexField(channel, 4);
  bytes[1] = static_cast<std::uint8_t>(address >> 8);
  bytes[2] = static_cast<std::uint8_t>(address);
  bytes[3] = static_cast<std::uint8_t>(readHexField(channel, 2));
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
  bytes[4 + count] = static_cast<std::uint8_t>(readHexField(channel, 2));
  settleChecksum(channel, record, finishRecord({bytes, 5 + count}, record), options);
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

}  // namespace promwork
