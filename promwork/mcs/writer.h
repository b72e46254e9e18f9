// Writing MCS files: record lines, and the writer that lays a byte
// sequence out from address 0 in 32-byte data records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/channel.h"
#include "promwork/mcs/record.h"

namespace promwork {

/// Writes one record line to the channel.
void writeRecordLine(tf::Channel& output, std::uint8_t count, std::uint16_t offset, std::uint8_t type,
                     const std::uint8_t* data, int checksum = -1);

/// Writes the extended linear address record for the given upper 16 bits.
void writeLinearAddressRecord(tf::Channel& output, std::uint32_t upper);

/// The writer state one output file needs.
struct McsWriter {
  std::uint32_t byteAddr = 0;
  std::uint32_t upperAddr = 0;
  std::int32_t pending = 0;
  McsRecord recordBuffer;
  McsWriter() {
    recordBuffer.count = 32;
    recordBuffer.data.assign(32, 0);
  }
};

void writeMcsStart(tf::Channel& output);
/// Writes the full buffer (after an extended address record when due) once
/// the next byte arrives, then keeps the byte.
void putMcsByte(tf::Channel& output, std::uint8_t byte, McsWriter& writer);
/// The same as putMcsByte for each of `n` bytes in turn.
void putMcsBytes(tf::Channel& output, const std::uint8_t* bytes, std::size_t n, McsWriter& writer);
/// Shows "Byte addr [..] hex" for a new 64 KiB page on the console's progress line.
void showMcsPage(std::uint32_t byteAddr);
/// Ends the writer's progress line on the console (and a line in the log).
void finishMcsProgress();
/// Writes the bytes still held as the last data record.
void flushMcsRecord(tf::Channel& output, McsWriter& writer);
void writeMcsEof(tf::Channel* output);

/// Writes a whole MCS file of the blocks `readBlock` fills from the open
/// input (block.count bytes each, 1 while it read, 0 at the end), then
/// closes the input and ends the console's progress line.
template <typename ReadBlock>
void writeMcsFromBlocks(tf::Channel& input, tf::Channel& output, ReadBlock readBlock) {
  constexpr std::int32_t kBlockBytes = 4096;
  McsWriter writer;
  McsRecord block;
  block.count = kBlockBytes;
  block.data.assign(kBlockBytes, 0);
  writeMcsStart(output);
  while (readBlock(block) == 1) putMcsBytes(output, block.data.data(), static_cast<std::size_t>(block.count), writer);
  tf::closeChannel(input);
  flushMcsRecord(output, writer);
  writeMcsEof(&output);
  finishMcsProgress();
}

}  // namespace promwork
