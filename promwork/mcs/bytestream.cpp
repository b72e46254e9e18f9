#include "promwork/mcs/bytestream.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

namespace {

// The byte stream: its position, and the address state of its file.
struct ByteStream {
  McsRecord position;
  McsAddressState addresses;
};

std::unique_ptr<ByteStream>& streamSlot() {
  static std::unique_ptr<ByteStream> stream;
  return stream;
}

// Reads records until one with data bytes is taken over by the stream.
std::int32_t nextDataRecord(tf::Channel& channel, ByteStream& stream, std::uint8_t& byte) {
  static McsRecord record;  // reused: only its data array moves
  McsRecord& position = stream.position;
  for (;;) {
    if (readMcsRecord(channel, record) == 0) return 0;
    if (record.type == kDataRecord && record.count > 0) {
      position.count = record.count;
      position.data.swap(record.data);
      byte = position.data[0];
      position.cursor = 1;
      position.address = record.address;
      position.absAddress =
          static_cast<std::int32_t>(stream.addresses.absolute(static_cast<std::uint16_t>(record.address)));
      releaseRecordData(record);
      return 1;
    }
    if (record.type == kEofRecord) {
      position.more = 0;
      releaseRecordData(record);
      return 0;
    }
    stream.addresses.apply(record);
    releaseRecordData(record);
  }
}

}  // namespace

void McsAddressState::apply(const McsRecord& record) {
  if (record.type == kSegmentRecord) segmentBase = static_cast<std::uint32_t>(record.extValue) << 4;
  if (record.type == kLinearRecord) linearBase = static_cast<std::uint32_t>(record.extValue) << 16;
}

std::int32_t countMcsBytes(tf::Channel& channel) {
  McsRecord record;
  std::int64_t expected = 0;
  McsAddressState addresses;
  std::int64_t total = 0;
  while (readMcsRecord(channel, record) == 1) {
    if (record.type > kStartLinearRecord)
      tf::reportError(tf::strFormat("Invalid record type [%d]", record.type), &channel, 1);
    if (record.type == kEofRecord) break;
    if (record.type == kDataRecord) {
      // Addresses are 32-bit two's complement values, as the messages show them.
      std::int32_t start = static_cast<std::int32_t>(addresses.absolute(static_cast<std::uint16_t>(record.address)));
      if (start < expected)
        tf::reportError(tf::strFormat("Overlapping bytes starting at hex addr [%X]", static_cast<unsigned>(start)),
                        &channel, 1);
      total += record.count;
      if (start > expected) {
        tf::reportWarning(tf::strFormat("Data gap (bytes at addr [0x%X -> 0x%X] unspecified)",
                                        static_cast<unsigned>(expected), static_cast<unsigned>(start - 1)),
                          &channel, 1);
        total += start - expected;
      }
      expected = static_cast<std::int64_t>(start) + record.count;
      if (total > INT32_MAX)
        tf::reportError(tf::strFormat("(promwork) [%s] holds more than %ld bytes", channel.path.c_str(),
                                      static_cast<long>(INT32_MAX)),
                        &channel, 1);
    } else {
      addresses.apply(record);
    }
  }
  return static_cast<std::int32_t>(total);
}

std::int32_t getMcsByte(tf::Channel& channel, std::uint8_t& byte) {
  std::unique_ptr<ByteStream>& slot = streamSlot();
  if (!slot) {
    slot = std::make_unique<ByteStream>();
    slot->position.address = 0;
  }
  McsRecord& stream = slot->position;
  if (stream.more == 0) return 0;
  if (stream.cursor < stream.count) {
    byte = stream.data[static_cast<std::size_t>(stream.cursor++)];
    stream.absAddress = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream.absAddress) + 1u);
    return 1;
  }
  releaseRecordData(stream);
  stream.count = 0;
  stream.cursor = 0;
  return nextDataRecord(channel, *slot, byte);
}

std::int32_t getMcsBytes(tf::Channel& channel, const std::uint8_t*& bytes) {
  std::uint8_t first = 0;
  if (getMcsByte(channel, first) == 0) return 0;
  McsRecord& stream = streamSlot()->position;
  std::int32_t n = stream.count - stream.cursor + 1;
  bytes = stream.data.data() + (stream.cursor - 1);
  stream.absAddress =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(stream.absAddress) + static_cast<std::uint32_t>(n - 1));
  stream.cursor = stream.count;
  return n;
}

const McsRecord* mcsByteStream() { return streamSlot() ? &streamSlot()->position : nullptr; }

const McsAddressState& mcsStreamAddresses() { return streamSlot()->addresses; }

void releaseMcsByteStream() { streamSlot().reset(); }

}  // namespace promwork
