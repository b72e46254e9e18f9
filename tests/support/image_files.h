// MCS files of records in any order, with the byte map they stand for, and
// the peer tools (objcopy, srecord) run on them by shell.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "e2e.h"
#include "mcs_text.h"

namespace image_files {

using mcs_text::Bytes;
using Image = std::map<std::uint64_t, std::uint8_t>;

inline bool haveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

/// The standard output and exit status of a shell command run in `dir`.
inline std::string shell(const e2e::TempDir& dir, const std::string& command, int* status = nullptr) {
  std::FILE* pipe = popen(("cd '" + dir.path().string() + "' && " + command).c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  const int raw = pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

struct Record {
  std::uint32_t address;
  Bytes bytes;
};

/// How a file's records are written.
struct Shape {
  bool crlf = false;
  bool lowerCase = false;
  bool comments = false;
  bool spread = false;  ///< records broken over lines, blanks inside
};

/// An MCS file of `records` in the given order (type 04 records before each
/// that needs one) and the line each record ends on.
inline std::string writeFile(const std::vector<Record>& records, const Shape& shape, std::vector<std::int64_t>& lines) {
  std::string text;
  const std::string end = shape.crlf ? "\r\n" : "\n";
  std::int64_t line = 1;
  auto put = [&](std::string record) {
    if (shape.lowerCase) std::transform(record.begin(), record.end(), record.begin(), ::tolower);
    if (shape.spread && record.size() > 11) {
      // ":cc aaaa tt" / data / checksum
      record = record.substr(0, 3) + " " + record.substr(3, 4) + " " + record.substr(7, 2) + end +
               record.substr(9, record.size() - 11) + end + "  " + record.substr(record.size() - 2);
      line += 2;
    }
    text += record + end;
    ++line;
  };
  std::int64_t upper = -1;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const Record& r = records[k];
    if (shape.comments && k % 3 == 0) {
      text += "-- block " + std::to_string(k) + end;
      ++line;
    }
    if (static_cast<std::int64_t>(r.address >> 16) != upper) {
      upper = r.address >> 16;
      put(mcs_text::record(4, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)}));
    }
    put(mcs_text::record(0, static_cast<int>(r.address & 0xFFFF), r.bytes));
    lines.push_back(line - 1);
  }
  put(":00000001FF");
  return text;
}

inline std::string writeFile(const std::vector<Record>& records, const Shape& shape = {}) {
  std::vector<std::int64_t> lines;
  return writeFile(records, shape, lines);
}

/// The bytes the records put at each address, a later record's over an earlier one's.
inline Image imageOf(const std::vector<Record>& records) {
  Image image;
  for (const Record& r : records)
    for (std::size_t i = 0; i < r.bytes.size(); ++i) image[r.address + i] = r.bytes[i];
  return image;
}

/// The image in plain ascending records, as the peers read it.
inline std::string plainFile(const Image& image) {
  std::vector<Record> records;
  for (const auto& [address, byte] : image) {
    if (records.empty() || records.back().address + records.back().bytes.size() != address ||
        records.back().bytes.size() == 16 || (address & 0xFFFF) == 0)
      records.push_back({static_cast<std::uint32_t>(address), {}});
    records.back().bytes.push_back(byte);
  }
  std::vector<std::int64_t> lines;
  return writeFile(records, Shape{}, lines);
}

/// Records within a few KiB, some out of order and some overlapping.
inline std::vector<Record> randomRecords(std::mt19937& rng, bool ascending) {
  std::vector<Record> records;
  std::uint32_t at = 0x1FF00 + rng() % 0x80;  // across a 64 KiB boundary
  const std::size_t count = 5 + rng() % 30;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t n = 1 + rng() % 32;
    if ((at & 0xFFFF) + n > 0x10000) at = (at | 0xFFFF) + 1;
    records.push_back({at, mcs_text::pseudoRandom(n, static_cast<std::uint32_t>(rng()))});
    at += static_cast<std::uint32_t>(n + (rng() % 4 == 0 ? rng() % 300 : 0));
    if (!ascending && rng() % 4 == 0) at -= std::min<std::uint32_t>(at - 0x1FF00, rng() % 64);
  }
  if (!ascending) std::shuffle(records.begin(), records.end() - 1, rng);
  return records;
}

}  // namespace image_files
