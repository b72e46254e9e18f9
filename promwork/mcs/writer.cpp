#include "promwork/mcs/writer.h"

#include <algorithm>
#include <cstring>

#include "common/format.h"
#include "common/hex_text.h"
#include "common/messages.h"

namespace promwork {

namespace {





}  // namespace

std::size_t formatRecordLine(char* out, std::uint8_t count, std::uint16_t offset, std::uint8_t type,
                             const std::uint8_t* data, int checksum) {
  char* p = out;
  *p++ = ':';
  unsigned sum = count + (offset >> 8) + (offset & 0xFFu) + type;
  p = tf::putHexPair(p, count);
  p = tf::putHexPair(p, offset >> 8);
  p = tf::putHexPair(p, offset & 0xFFu);
  p = tf::putHexPair(p, type);
  for (unsigned i = 0; i < count; ++i) {
    sum += data[i];
    p = tf::putHexPair(p, data[i]);
  }
  unsigned computed = (256 - sum % 256) % 256;
  p = tf::putHexPair(p, checksum < 0 ? computed : static_cast<unsigned>(checksum));
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

void writeRecordLine(tf::Channel& output, std::uint8_t count, std::uint16_t offset, std::uint8_t type,
                     const std::uint8_t* data, int checksum) {
  char line[kMaxRecordLine];
  output.write(line, formatRecordLine(line, count, offset, type, data, checksum));
}

void writeLinearAddressRecord(tf::Channel& output, std::uint32_t upper) {
  std::uint8_t value[2] = {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)};
  writeRecordLine(output, 2, 0, kLinearRecord, value);
}

void writeMcsStart(tf::Channel& output) { output.write(":020000020000FC\n"); }

namespace {

constexpr std::uint32_t kLastRecordAddr = 0xFFFFFFE0u;

// Writes the full buffer as a data record, after an extended linear address
// record when it starts a new 64 KiB page. It is written because another
// byte arrived, which must still have an address.
void writeFullRecord(tf::Channel& output, McsWriter& writer) {
  if (writer.byteAddr == kLastRecordAddr)
    tf::reportError(tf::strFormat("(promwork) more than 4 GiB of data do not fit the MCS file [%s]",
                                  output.path.c_str()));
  if ((writer.byteAddr >> 16) > writer.upperAddr) {
    ++writer.upperAddr;
    writeLinearAddressRecord(output, writer.upperAddr);
    showMcsPage(writer.byteAddr);
  }
  writeRecordLine(output, 32, static_cast<std::uint16_t>(writer.byteAddr), kDataRecord,
                  writer.recordBuffer.data.data());
  writer.byteAddr += 32;
  writer.pending = 0;
}

}  // namespace

void putMcsByte(tf::Channel& output, std::uint8_t byte, McsWriter& writer) {
  if (writer.pending >= 32) writeFullRecord(output, writer);
  writer.recordBuffer.data[static_cast<std::size_t>(writer.pending++)] = byte;
}

void putMcsBytes(tf::Channel& output, const std::uint8_t* bytes, std::size_t n, McsWriter& writer) {
  while (n > 0) {
    if (writer.pending >= 32) writeFullRecord(output, writer);
    std::size_t room = static_cast<std::size_t>(32 - writer.pending);
    std::size_t k = n < room ? n : room;
    std::memcpy(writer.recordBuffer.data.data() + writer.pending, bytes, k);
    writer.pending += static_cast<std::int32_t>(k);
    bytes += k;
    n -= k;
  }
}

void flushMcsRecord(tf::Channel& output, McsWriter& writer) {
  if (writer.pending <= 0) return;
  tf::msgPrint(tf::strFormat("- max MCS byte addr [0x%08X]", writer.byteAddr + static_cast<std::uint32_t>(writer.pending)),
               tf::kProgress, tf::To::Console);
  if ((writer.byteAddr >> 16) > writer.upperAddr) {
    ++writer.upperAddr;
    writeLinearAddressRecord(output, writer.upperAddr);
  }
  std::fill(writer.recordBuffer.data.begin() + writer.pending, writer.recordBuffer.data.end(), 0);
  writeRecordLine(output, static_cast<std::uint8_t>(writer.pending), static_cast<std::uint16_t>(writer.byteAddr),
                  kDataRecord, writer.recordBuffer.data.data());
}

void showMcsPage(std::uint32_t byteAddr) {
  tf::msgPrint(tf::strFormat("Byte addr [%010X] hex", byteAddr), tf::kProgress, tf::To::Console);
}

void finishMcsProgress() { tf::msgPrint(" ", tf::kBlankBefore, tf::To::Both); }

void writeMcsEof(tf::Channel* output) {
  if (output != nullptr && output->isOpen()) output->write(":00000001FF\n");
}

}  // namespace promwork
