// An MCS file the writer wrote, read back through the record core: its
// data records at their absolute addresses, and the rules of their lengths.
// Shared by the writer's tests and its fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "promwork/mcs/record_core.h"

namespace written_mcs {

struct DataRecord {
  std::uint64_t address = 0;
  std::vector<std::uint8_t> data;
  std::uint64_t end() const { return address + data.size(); }
};

struct Parsed {
  std::string problem;  ///< empty when every line is a whole, plain record with a right checksum
  std::vector<DataRecord> records;
  std::vector<std::uint32_t> pages;  ///< the values of the type 04 records, in order
  int startType = 0;                 ///< of the start address record before the end, 0 for none
  std::uint32_t startValue = 0;
};

/// Reads `text` line by line: the segment record 0000 first, the end-of-file
/// record last, and between them data, type 04 and start address records.
inline Parsed parse(std::string_view text) {
  Parsed out;
  std::uint64_t upper = 0;
  std::size_t at = 0;
  bool ended = false;
  for (int line = 1; at < text.size(); ++line) {
    const auto fail = [&](const char* what) {
      out.problem = "line " + std::to_string(line) + ": " + what;
      return out;
    };
    if (ended) return fail("after the end-of-file record");
    std::uint8_t bytes[promwork::kRecordBytes];
    std::uint64_t sum = 0;
    const std::size_t n =
        text[at] == ':' ? promwork::decodePlainRecord(text.data() + at, text.size() - at, bytes, sum) : std::size_t{0};
    if (n == 0 || at + n >= text.size() || text[at + n] != '\n') return fail("not a plain record line");
    at += n + 1;
    promwork::McsRecord record;
    if (promwork::finishRecord({bytes, 5u + bytes[0]}, record, sum).error != promwork::RecordError::kNone)
      return fail("a wrong checksum or length");
    if (line == 1) {
      if (record.type != promwork::kSegmentRecord || record.extValue != 0) return fail("not the segment record 0000");
      continue;
    }
    switch (record.type) {
      case promwork::kDataRecord:
        if (record.count == 0) return fail("an empty data record");
        out.records.push_back({upper + static_cast<std::uint64_t>(record.address), record.data});
        break;
      case promwork::kLinearRecord:
        if (record.address != 0) return fail("a page record with an offset");
        upper = static_cast<std::uint64_t>(record.extValue) << 16;
        out.pages.push_back(static_cast<std::uint32_t>(record.extValue));
        break;
      case promwork::kStartSegmentRecord:
      case promwork::kStartLinearRecord:
        if (record.count != 4) return fail("a start address record without 4 bytes");
        out.startType = record.type;
        out.startValue = static_cast<std::uint32_t>(record.data[0]) << 24 | record.data[1] << 16 | record.data[2] << 8 |
                         record.data[3];
        break;
      case promwork::kEofRecord: ended = true; break;
      default: return fail("an unexpected record type");
    }
  }
  if (!ended) out.problem = "no end-of-file record";
  return out;
}

/// The bytes of the records by address.
inline std::map<std::uint64_t, std::uint8_t> byteMap(const std::vector<DataRecord>& records) {
  std::map<std::uint64_t, std::uint8_t> bytes;
  for (const DataRecord& r : records)
    for (std::size_t k = 0; k < r.data.size(); ++k) bytes[r.address + k] = r.data[k];
  return bytes;
}

/// What breaks the record rules for records of at most `recordBytes`
/// bytes, or "": no record crosses a 64 KiB page or, when recordBytes is a
/// power of two, a multiple of it; every record that another follows
/// without a gap is full (it ends at such a multiple; otherwise it holds
/// recordBytes or ends at a page's end), unless it ends at one of `breaks`
/// (where the writer was moved on). Records go up.
inline std::string ruleProblem(const std::vector<DataRecord>& records, std::size_t recordBytes,
                               const std::vector<std::uint64_t>& breaks = {}) {
  const bool aligned = (recordBytes & (recordBytes - 1)) == 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const DataRecord& r = records[i];
    const std::string where = "record at " + std::to_string(r.address) + " of " + std::to_string(r.data.size());
    if (r.data.size() > recordBytes) return where + ": too long";
    if (r.end() > 0x100000000u || (r.address >> 16) != ((r.end() - 1) >> 16)) return where + ": crosses a page";
    if (aligned && r.address / recordBytes != (r.end() - 1) / recordBytes) return where + ": crosses a multiple";
    if (i + 1 == records.size()) continue;
    if (records[i + 1].address < r.end()) return where + ": the next one does not go up";
    const bool full = aligned ? r.end() % recordBytes == 0 : r.data.size() == recordBytes || r.end() % 0x10000 == 0;
    bool moved = false;
    for (std::uint64_t b : breaks) moved = moved || b == r.end();
    if (records[i + 1].address == r.end() && !full && !moved) return where + ": short, and the next one follows it";
  }
  return "";
}

}  // namespace written_mcs
