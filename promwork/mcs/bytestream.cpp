#include "promwork/mcs/bytestream.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

namespace {

std::unique_ptr<McsRecord>& streamSlot() {
  static std::unique_ptr<McsRecord> stream;
  return stream;
}

// Reads records until one with data bytes is taken over by the stream.
std::int32_t nextDataRecord(tf::Channel& channel, McsRecord& stream, std::uint8_t& byte) {
  static McsRecord record;  // reused: only its data array moves
  for (;;) {
    if (readMcsRecord(channel, record) == 0) return 0;
    switch (record.type) {
      case kDataRecord:
        if (record.count > 0) {
          stream.count = record.count;
          stream.data.swap(record.data);
          byte = stream.data[0];
          stream.cursor = 1;
          stream.absAddress = static_cast<std::int32_t>(
              static_cast<std::uint32_t>(stream.segmentBase) + static_cast<std::uint32_t>(stream.linearBase) +
              static_cast<std::uint32_t>(record.address));
          releaseRecordData(record);
          return 1;
        }
        break;
      case kEofRecord:
        stream.more = 0;
        releaseRecordData(record);
        return 0;
      case kSegmentRecord:
        stream.segmentBase = record.extValue << 4;
        break;
      case kLinearRecord:
        stream.linearBase = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.extValue) << 16);
        break;
      default:
        break;
    }
    releaseRecordData(record);
  }
}

}  // namespace

std::int32_t countMcsBytes(tf::Channel& channel) {
  McsRecord record;
  std::int64_t expected = 0;
  std::int32_t segmentBase = 0;
  std::int32_t linearBase = 0;
  std::int64_t total = 0;
  while (readMcsRecord(channel, record) == 1) {
    if (record.type > kStartLinearRecord)
      tf::reportError(tf::strFormat("Invalid record type [%d]", record.type), &channel, 1);
    if (record.type == kEofRecord) break;
    if (record.type == kDataRecord) {
      // Addresses are 32-bit two's complement values, as the messages show them.
      std::int32_t start = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.address) +
                                                     static_cast<std::uint32_t>(segmentBase) +
                                                     static_cast<std::uint32_t>(linearBase));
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
    } else if (record.type == kSegmentRecord) {
      segmentBase = record.extValue * 16;
    } else if (record.type == kLinearRecord) {
      linearBase = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.extValue) << 16);
    }
    releaseRecordData(record);
  }
  return static_cast<std::int32_t>(total);
}

std::int32_t getMcsByte(tf::Channel& channel, std::uint8_t& byte) {
  std::unique_ptr<McsRecord>& slot = streamSlot();
  if (!slot) {
    slot = std::make_unique<McsRecord>();
    slot->address = 0;
  }
  McsRecord& stream = *slot;
  if (stream.more == 0) return 0;
  if (stream.cursor < stream.count) {
    byte = stream.data[static_cast<std::size_t>(stream.cursor++)];
    stream.absAddress = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream.absAddress) + 1u);
    return 1;
  }
  releaseRecordData(stream);
  stream.count = 0;
  stream.cursor = 0;
  return nextDataRecord(channel, stream, byte);
}

std::int32_t getMcsBytes(tf::Channel& channel, const std::uint8_t*& bytes) {
  std::uint8_t first = 0;
  if (getMcsByte(channel, first) == 0) return 0;
  McsRecord& stream = *streamSlot();
  std::int32_t n = stream.count - stream.cursor + 1;
  bytes = stream.data.data() + (stream.cursor - 1);
  stream.absAddress = static_cast<std::int32_t>(static_cast<std::uint32_t>(stream.absAddress) +
                                                static_cast<std::uint32_t>(n - 1));
  stream.cursor = stream.count;
  return n;
}

const McsRecord* mcsByteStream() { return streamSlot().get(); }

void releaseMcsByteStream() { streamSlot().reset(); }

}  // namespace promwork
