#include "promwork/convert/rewrite.h"

#include <array>
#include <cstring>

#include "common/block_writer.h"
#include "common/format.h"
#include "common/kernels/bytes.h"
#include "common/messages.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/record.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

// Takes the next record to rewrite: every record to the end of the file,
// also after the end-of-file record; but text after the end-of-file record
// (a compiler's comment line) ends the records there with a warning.
bool nextRecordToRewrite(tf::Channel& input, McsRecord& record, ReaderOptions reading, bool& endRecordSeen) {
  std::int32_t result =
      readMcsRecord(input, record, reading, endRecordSeen ? OtherText::EndsInput : OtherText::IsAnError);
  if (result == kOtherText) {
    tf::reportWarning("Text after the end-of-file record; the rest of the file is not rewritten", &input, 1);
    return false;
  }
  if (result == 1 && record.type == kEofRecord) endRecordSeen = true;
  return result == 1;
}

// Formats the record's line at the end of the output block. Data records
// with `remake` set get a checksum computed anew; every other record keeps
// the checksum the reader left.
void putRecordLine(tf::BlockWriter& out, const McsRecord& record, bool remake) {
  char* at = out.reserve(kMaxRecordLine);
  out.commit(at + formatRecordLine(at, static_cast<std::uint8_t>(record.count),
                                   static_cast<std::uint16_t>(record.address), static_cast<std::uint8_t>(record.type),
                                   record.data.data(), remake ? -1 : record.checksum));
}

// Data records pass through `change` (bytes, n), which changes their bytes
// in place, and get their checksums computed anew; without a change, and for
// every other record, the bytes and the checksum the reader left stay. The
// lines go out in large blocks, and what was formatted goes out also when a
// stop unwinds through here.
template <typename Change>
void rewriteRecords(tf::Channel& input, tf::Channel& output, ReaderOptions reading, Change change) {
  McsRecord record;
  tf::BlockWriter out(output);
  const auto rewrite = [&](const McsRecord&) {  // the record just read
    const bool data = record.type == kDataRecord && change(record.data.data(), record.data.size());
    putRecordLine(out, record, data);
  };
  bool endRecordSeen = false;
  while (nextRecordToRewrite(input, record, reading, endRecordSeen)) {
    rewrite(record);
    // The plain data records that follow, in one call.
    readDataRecords(input, record, reading, rewrite);
  }
}

// For each matcher state and byte: the state after the byte's eight bits,
// least significant first, or kPatternFound when the pattern ends in it.
using PatternTable = std::array<std::array<std::uint8_t, 256>, 4>;

const PatternTable& patternTable() {
  static const PatternTable table = [] {
    PatternTable t{};
    for (int start = 0; start < 4; ++start) {
      for (int byte = 0; byte < 256; ++byte) {
        int state = start;
        for (int bit = 0; bit < 8 && state != kPatternFound; ++bit) state = nextPatternState(state, (byte >> bit) & 1);
        t[static_cast<std::size_t>(start)][static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(state);
      }
    }
    return t;
  }();
  return table;
}

// The number of the first data byte, counted from 0, in which the pattern
// ends; the first eight bytes are passed over. -1 when there is none.
long long findPattern(tf::Channel& channel, ReaderOptions reading) {
  const PatternTable& table = patternTable();
  McsByteStream stream(channel, reading);
  std::uint8_t byte = 0;
  if (stream.getMcsByte(byte) != 1) return -1;
  int state = 0;
  for (long long number = 0;; ++number) {
    if (number >= 8) {
      state = table[static_cast<std::size_t>(state)][byte];
      if (state == kPatternFound) return number;
    }
    if (stream.getMcsByte(byte) != 1) return -1;
  }
}

}  // namespace

int nextPatternState(int state, int bit) {
  switch (state) {
    case 0: return bit == 0 ? 1 : 0;
    case 1: return bit == 0 ? 2 : 0;
    case 2: return bit == 0 ? 2 : 3;
    case 3: return bit == 0 ? kPatternFound : 0;
    default: return state;
  }
}

void recalcMcsChecksums(tf::Channel* input, tf::Channel& output, ReaderOptions reading) {
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Verifying and recalculating checksum of records in MCS file [%s]", input->path.c_str()),
               tf::kBlankBefore, tf::To::Both);
  rewriteRecords(*input, output, reading, [](std::uint8_t*, std::size_t) { return false; });
  tf::closeChannel(*input);
}

void reverseMcsBytes(tf::Channel* input, tf::Channel& output, ReaderOptions reading) {
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Reversing bytes in MCS file [%s]", input->path.c_str()), tf::kBlankBefore, tf::To::Both);
  rewriteRecords(*input, output, reading, [](std::uint8_t* bytes, std::size_t n) {
    tf::reverseBitsOf(bytes, n);
    return true;
  });
  tf::closeChannel(*input);
}

void rotateMcsBytes(tf::Channel* input, tf::Channel& output, int bits, ReaderOptions reading) {
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Left rotating bytes in MCS file [%s] by [%ld] bit positions", input->path.c_str(),
                             static_cast<long>(bits)),
               tf::kBlankBefore, tf::To::Both);
  rewriteRecords(*input, output, reading, [bits](std::uint8_t* bytes, std::size_t n) {
    tf::rotateLeftOf(bytes, n, bits);
    return true;
  });
  tf::closeChannel(*input);
  tf::closeOrStop(output);
  tf::reopenChannel(output, "r");
  tf::msgPrint(tf::strFormat("Searching for \"0010\" (LSB -> MSB) in rotated MCS file [%s]", output.path.c_str()),
               tf::kBlankBefore, tf::To::Both);
  long long found = findPattern(output, reading);
  if (found >= 0)
    tf::msgPrint(tf::strFormat("- Pattern \"0010\" found around byte [%llX]", found), tf::kBlankBefore, tf::To::Both);
  else tf::msgPrint("- Pattern \"0010\" not found", tf::kBlankBefore, tf::To::Both);
  tf::closeChannel(output);
}

}  // namespace promwork
