#include "promwork/mcs/bytestream.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

namespace {

// The byte stream: its position, the address state of its file, and the
// record read last. The position's bytes are that record's data: the next
// record is read only once the position has handed them all out.
struct ByteStream {
  McsRecord position;  ///< count, cursor, address, absAddress and more; no data
  McsAddressState addresses;
  McsRecord next;
  const std::uint8_t* bytes = nullptr;  ///< the position's bytes: next's data, or `run`
  std::uint8_t run[4096];               ///< the data of records read as one run
};

// Constant-initialised, so that no call tests a guard.
std::unique_ptr<ByteStream> theSlot;

std::unique_ptr<ByteStream>& streamSlot() { return theSlot; }

ByteStream& theStream() {
  std::unique_ptr<ByteStream>& slot = streamSlot();
  if (!slot) {
    slot = std::make_unique<ByteStream>();
    slot->position.address = 0;
  }
  return *slot;
}

// Reads records until one with data bytes is taken over by the stream, its
// cursor at its first byte and absAddress one before it. False at the
// end-of-file record or the end of the input, the data released.
bool nextDataRecord(tf::Channel& channel, ByteStream& stream) {
  McsRecord& record = stream.next;
  McsRecord& position = stream.position;
  while (readMcsRecord(channel, record) != 0) {
    if (record.type == kDataRecord && record.count > 0) {
      stream.bytes = record.data.data();
      position.count = record.count;
      position.cursor = 0;
      position.address = record.address;
      position.absAddress =
          static_cast<std::int32_t>(stream.addresses.absolute(static_cast<std::uint16_t>(record.address)) - 1u);
      return true;
    }
    if (record.type == kEofRecord) {
      position.more = 0;
      break;
    }
    stream.addresses.apply(record);
  }
  position.count = 0;
  position.cursor = 0;
  releaseRecordData(record);
  return false;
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
  std::uint8_t scratch[4096];  // the bytes of a run, which are not kept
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
      // The records that continue it, as far as they keep the total and
      // the addresses within 32-bit numbers: the one that does not is read
      // and reported alone.
      for (;;) {
        const std::int64_t room = std::min<std::int64_t>(
            {static_cast<std::int64_t>(sizeof scratch), INT32_MAX - total, std::int64_t{INT32_MAX} + 1 - expected});
        const std::size_t run = room > 0 ? readDataRun(channel, record, scratch, static_cast<std::size_t>(room)) : 0;
        if (run == 0) break;
        total += static_cast<std::int64_t>(run);
        expected += static_cast<std::int64_t>(run);
      }
    } else {
      addresses.apply(record);
    }
  }
  return static_cast<std::int32_t>(total);
}

std::int32_t getMcsByte(tf::Channel& channel, std::uint8_t& byte) {
  ByteStream& stream = theStream();
  McsRecord& position = stream.position;
  if (position.more == 0) return 0;
  if (position.cursor >= position.count && !nextDataRecord(channel, stream)) return 0;
  byte = stream.bytes[static_cast<std::size_t>(position.cursor++)];
  position.absAddress = static_cast<std::int32_t>(static_cast<std::uint32_t>(position.absAddress) + 1u);
  return 1;
}

std::int32_t getMcsBytes(tf::Channel& channel, const std::uint8_t*& bytes, std::size_t runLimit) {
  ByteStream& stream = theStream();
  McsRecord& position = stream.position;
  if (position.more == 0) return 0;
  if (position.cursor >= position.count) {
    // The records that continue the last one, as one run, or the next record.
    const std::size_t run = runLimit > 0 && position.count > 0
                                ? readDataRun(channel, stream.next, stream.run, std::min(runLimit, sizeof stream.run))
                                : 0;
    if (run > 0) {
      position.address += position.count;
      position.count = static_cast<std::int32_t>(run);
      position.cursor = 0;
      stream.bytes = stream.run;
    } else if (!nextDataRecord(channel, stream)) {
      return 0;
    }
  }
  const std::int32_t n = position.count - position.cursor;
  bytes = stream.bytes + position.cursor;
  position.absAddress =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(position.absAddress) + static_cast<std::uint32_t>(n));
  position.cursor = position.count;
  return n;
}

const McsRecord* mcsByteStream() { return streamSlot() ? &streamSlot()->position : nullptr; }

const McsAddressState& mcsStreamAddresses() { return streamSlot()->addresses; }

void releaseMcsByteStream() { streamSlot().reset(); }

}  // namespace promwork
