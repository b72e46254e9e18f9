// Reading MCS text record by record with a description of every step (the
// record and the channel's reading state after it), so that the record fast
// path and the general reader can be compared over the same input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/channel.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/record.h"

namespace record_paths {

/// The result of one readMcsRecord, the record's fields and the channel's
/// state afterwards, with the next unread bytes as its position.
inline std::string describeStep(std::int32_t result, const promwork::McsRecord& record, tf::Channel& channel) {
  char head[160];
  std::snprintf(head, sizeof head, "%d n%d @%d t%d x%d c%d | line %d ch %d%s kind %d eof %d |", result, record.count,
                record.address, record.type, record.extValue, record.checksum, channel.line(), channel.ch(),
                channel.pushedBack() ? " back" : "", channel.tokenKind(), channel.eof() ? 1 : 0);
  std::string step = head;
  for (std::uint8_t byte : record.data) step += ' ' + std::to_string(byte);
  std::size_t avail = 0;
  const char* next = channel.peek(32, avail);
  step += " | [" + channel.text() + "][" + channel.token() + "] next [" + std::string(next, avail < 32 ? avail : 32) +
          "]\n";
  return step;
}

/// Reads records until the end, appending each step to `steps` (also when
/// a report stops the run part way).
inline void readRecords(tf::Channel& channel, promwork::ReaderOptions options, std::string& steps) {
  promwork::McsRecord record;
  for (;;) {
    std::int32_t result = promwork::readMcsRecord(channel, record, options);
    steps += describeStep(result, record, channel);
    if (result == 0) return;
  }
}

/// A record's fields and data.
inline std::string describeRecord(const promwork::McsRecord& record) {
  char head[96];
  std::snprintf(head, sizeof head, "n%d @%d t%d x%d c%d |", record.count, record.address, record.type, record.extValue,
                record.checksum);
  std::string text = head;
  for (std::uint8_t byte : record.data) text += ' ' + std::to_string(byte);
  return text + "\n";
}

/// Reads records until the end, appending the fields of each, and after
/// each record read alone the plain data records that follow in one call
/// when `inRuns` (readDataRecords); then the channel's state at the end.
/// The same for both ways.
inline void readRecordFields(tf::Channel& channel, promwork::ReaderOptions options, bool inRuns, std::string& steps) {
  promwork::McsRecord record;
  const auto take = [&](const promwork::McsRecord& taken) { steps += describeRecord(taken); };
  while (promwork::readMcsRecord(channel, record, options) == 1) {
    take(record);
    if (inRuns) promwork::readDataRecords(channel, record, options, take);
  }
  steps += "| line " + std::to_string(channel.line()) + " ch " + std::to_string(channel.ch()) + " kind " +
           std::to_string(channel.tokenKind()) + " [" + channel.text() + "]\n";
}

/// Reads the byte stream to its end, `runLimit` as getMcsBytes takes it,
/// appending its bytes in hex, each after the address where its hand-out
/// begins and the hand-out's first byte when the bytes do not follow on, and
/// the channel's state at the end: the same for any way of handing them out.
inline void readStream(tf::Channel& channel, promwork::ReaderOptions options, std::size_t runLimit,
                       std::string& steps) {
  promwork::McsByteStream stream(channel, options);
  const std::uint8_t* bytes = nullptr;
  std::uint32_t expected = 0;
  while (std::int32_t n = stream.getMcsBytes(bytes, runLimit)) {
    const promwork::McsRecord& position = stream.position();
    const std::uint32_t first = static_cast<std::uint32_t>(position.absAddress) - static_cast<std::uint32_t>(n) + 1u;
    // The stream's address is the offset of the hand-out's first byte.
    if (stream.firstAddress() != first)
      steps += " [offset " + std::to_string(position.address) + " is not the first byte's]";
    if (first != expected || steps.empty()) steps += "\n@" + std::to_string(first);
    expected = first + static_cast<std::uint32_t>(n);
    char hex[3];
    for (std::int32_t i = 0; i < n; ++i) {
      std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
      steps += hex;
    }
  }
  steps += "\n| line " + std::to_string(channel.line()) + " ch " + std::to_string(channel.ch()) + " kind " +
           std::to_string(channel.tokenKind()) + " [" + channel.text() + "]\n";
}

/// The console text with the dates of "stopped at" lines left out.
inline std::string withoutDates(std::string text) {
  const std::string stop = "stopped at ";
  for (std::size_t at = 0; (at = text.find(stop, at)) != std::string::npos;) {
    at += stop.size();
    text.erase(at, text.find('\n', at) - at);
  }
  return text;
}

}  // namespace record_paths
