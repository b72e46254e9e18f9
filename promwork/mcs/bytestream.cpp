#include "promwork/mcs/bytestream.h"

#include <algorithm>
#include <cstdint>

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

void McsAddressState::apply(const McsRecord& record) {
  if (record.type == kSegmentRecord) segmentBase = static_cast<std::uint32_t>(record.extValue) << 4;
  if (record.type == kLinearRecord) linearBase = static_cast<std::uint32_t>(record.extValue) << 16;
}

std::int32_t countMcsBytes(tf::Channel& channel, ReaderOptions options) {
  McsRecord record;
  std::int64_t expected = 0;
  McsAddressState addresses;
  std::int64_t total = 0;
  std::uint8_t scratch[4096];  // the bytes of a run, which are not kept
  while (readMcsRecord(channel, record, options) == 1) {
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
      if (total > INT32_MAX) tooManyBytes(channel);
      // The records that continue it, as far as they keep the total and
      // the addresses within 32-bit numbers: the one that does not is read
      // and reported alone.
      for (;;) {
        const std::int64_t room = std::min<std::int64_t>(
            {static_cast<std::int64_t>(sizeof scratch), INT32_MAX - total, std::int64_t{INT32_MAX} + 1 - expected});
        const std::size_t run =
            room > 0 ? readDataRun(channel, record, options, scratch, static_cast<std::size_t>(room)) : 0;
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

void tooManyBytes(tf::Channel& input) {
  tf::reportError(
      tf::strFormat("(promwork) [%s] holds more than %ld bytes", input.path.c_str(), static_cast<long>(INT32_MAX)),
      &input, 1);
}

McsByteStream::McsByteStream(tf::Channel& channel, ReaderOptions options) : channel_(channel), options_(options) {
  position_.address = 0;
}

// Reads records until one with data bytes is taken over by the stream, its
// cursor at its first byte and absAddress one before it. False at the
// end-of-file record or the end of the input, the data released.
bool McsByteStream::nextDataRecord() {
  while (readMcsRecord(channel_, next_, options_) != 0) {
    if (next_.type == kDataRecord && next_.count > 0) {
      bytes_ = next_.data.data();
      position_.count = next_.count;
      position_.cursor = 0;
      position_.address = next_.address;
      position_.absAddress =
          static_cast<std::int32_t>(addresses_.absolute(static_cast<std::uint16_t>(next_.address)) - 1u);
      return true;
    }
    if (next_.type == kEofRecord) {
      position_.more = 0;
      break;
    }
    addresses_.apply(next_);
  }
  position_.count = 0;
  position_.cursor = 0;
  releaseRecordData(next_);
  return false;
}

std::int32_t McsByteStream::getMcsByte(std::uint8_t& byte) {
  if (position_.more == 0) return 0;
  if (position_.cursor >= position_.count && !nextDataRecord()) return 0;
  byte = bytes_[static_cast<std::size_t>(position_.cursor++)];
  position_.absAddress = static_cast<std::int32_t>(static_cast<std::uint32_t>(position_.absAddress) + 1u);
  return 1;
}

std::int32_t McsByteStream::getMcsBytes(const std::uint8_t*& bytes, std::size_t runLimit) {
  if (position_.more == 0) return 0;
  if (position_.cursor >= position_.count) {
    // The records that continue the last one, as one run, or the next record.
    const std::size_t run = runLimit > 0 && position_.count > 0
                                ? readDataRun(channel_, next_, options_, run_, std::min(runLimit, sizeof run_))
                                : 0;
    if (run > 0) {
      position_.address += position_.count;
      position_.count = static_cast<std::int32_t>(run);
      position_.cursor = 0;
      bytes_ = run_;
    } else if (!nextDataRecord()) {
      return 0;
    }
  }
  const std::int32_t n = position_.count - position_.cursor;
  bytes = bytes_ + position_.cursor;
  position_.absAddress =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(position_.absAddress) + static_cast<std::uint32_t>(n));
  position_.cursor = position_.count;
  return n;
}

}  // namespace promwork
