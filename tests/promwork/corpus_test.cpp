// Real files from FPGA and microcontroller toolchains (a corpus beside the
// project, read at test time): every promwork job on them against a small
// independent reader of Intel HEX records written here.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corpus.h"
#include "e2e.h"
#include "promwork_run.h"

namespace {

namespace fs = std::filesystem;

// The data records of an Intel HEX text, as a reader that knows nothing of
// promwork sees them: types 02 and 04 move the base, 01 ends the records,
// and lines that are not records are passed over.
struct DataRecord {
  std::uint64_t address;
  std::string bytes;
};

std::vector<DataRecord> referenceRecords(const std::string& text) {
  std::vector<DataRecord> records;
  std::uint64_t base = 0;
  std::size_t pos = 0;
  auto hexByte = [](const std::string& s, std::size_t at) {
    return static_cast<unsigned>(std::stoul(s.substr(at, 2), nullptr, 16));
  };
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.size() < 11 || line[0] != ':') continue;
    unsigned count = hexByte(line, 1);
    unsigned offset = hexByte(line, 3) << 8 | hexByte(line, 5);
    unsigned type = hexByte(line, 7);
    std::string data;
    for (unsigned k = 0; k < count; ++k) data += static_cast<char>(hexByte(line, 9 + 2 * k));
    auto word = [&] {
      return static_cast<std::uint64_t>(static_cast<unsigned char>(data[0]) << 8 | static_cast<unsigned char>(data[1]));
    };
    if (type == 0) records.push_back({base + offset, data});
    else if (type == 1) break;
    else if (type == 2) base = word() << 4;
    else if (type == 4) base = word() << 16;
  }
  return records;
}

bool ascending(const std::vector<DataRecord>& records) {
  std::uint64_t end = 0;
  for (const DataRecord& r : records) {
    if (r.address < end) return false;
    end = r.address + r.bytes.size();
  }
  return true;
}

std::map<std::uint64_t, char> byteMap(const std::vector<DataRecord>& records) {
  std::map<std::uint64_t, char> bytes;
  for (const DataRecord& r : records)
    for (std::size_t k = 0; k < r.bytes.size(); ++k) bytes[r.address + k] = r.bytes[k];
  return bytes;
}

std::string hexLines(const std::string& data) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < data.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    out += digits[b >> 4];
    out += digits[b & 15];
    if (i % 32 == 31) out += '\n';
  }
  return out;
}

TEST(Corpus, EveryJobAgreesWithAnIndependentReader) {
  const std::vector<fs::path> files = corpus::files();
  if (files.empty()) GTEST_SKIP() << "no corpus of real files at " << corpus::directory();
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string text = e2e::readFile(file);
    const std::vector<DataRecord> records = referenceRecords(text);
    ASSERT_FALSE(records.empty());
    std::string data;
    for (const DataRecord& r : records) data += r.bytes;
    const std::string in = file.string();
    e2e::TempDir dir;

    // -bytecount: the end of the last data record, or the order is refused.
    e2e::RunResult run = promwork_run::runPromwork(dir, {"-d", "-bytecount", "-i", in, "-o", "count.txt"});
    if (ascending(records)) {
      const std::uint64_t end = records.back().address + records.back().bytes.size();
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_NE(dir.read("count.txt")
                    .find("] has [" + std::to_string(end) + "] bytes (" + std::to_string(end * 8) + " bits)\n"),
                std::string::npos)
          << dir.read("count.txt");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("Error  : Overlapping bytes starting at hex addr ["), std::string::npos) << run.err;
      // The documented ways of putting such a file in order really sort it.
      std::uint64_t end = 0;
      for (const auto& [address, byte] : byteMap(records)) end = address + 1;
      for (const std::string& sort : {"objcopy -I ihex -O ihex '" + in + "' sorted.hex",
                                      "srec_cat '" + in + "' -intel -o sorted.hex -intel 2>/dev/null"}) {
        if (std::system(("cd '" + dir.path().string() + "' && " + sort).c_str()) != 0) continue;
        run = promwork_run::runPromwork(dir, {"-d", "-bytecount", "-i", "sorted.hex", "-o", "count.txt"});
        EXPECT_EQ(run.status, 0) << sort << run.err;
        EXPECT_NE(dir.read("count.txt").find("] has [" + std::to_string(end) + "] bytes"), std::string::npos) << sort;
      }
    }

    // -1: the data bytes in record order, 32 to a line.
    run = promwork_run::runPromwork(dir, {"-d", "-1", "-i", in, "-o", "data.hex"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read("data.hex"), hexLines(data));

    // -7: no mismatch, and the rewritten records hold the same bytes at the same addresses.
    run = promwork_run::runPromwork(dir, {"-d", "-7", "-i", in, "-o", "fixed.mcs"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Checksum mismatch"), std::string::npos) << run.err;
    EXPECT_EQ(byteMap(referenceRecords(dir.read("fixed.mcs"))), byteMap(records));

    // -15 data: the 0 and 1 bits of the data bytes.
    run = promwork_run::runPromwork(dir, {"-d", "-15", "data", "-i", in, "-o", "bits.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    long ones = 0;
    for (char c : data) ones += std::popcount(static_cast<unsigned char>(c));
    char expected[120];
    std::snprintf(expected, sizeof expected, "  - Number of 0 bits : %12ld\n  - Number of 1 bits : %12ld\n",
                  static_cast<long>(data.size() * 8) - ones, ones);
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;

    // -16 -usedataaddr -padFF in one large PROM: the image from address 0, gaps 0xFF.
    if (!ascending(records)) continue;
    const std::uint64_t end = records.back().address + records.back().bytes.size();
    if (end > (16u << 20)) continue;
    run = promwork_run::runPromwork(
        dir, {"-d", "-16", "-usedataaddr", "-padFF", "-s", "131072", "-i", in, "-o", "image.mcs"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string image(end, '\xFF');
    for (const DataRecord& r : records) image.replace(r.address, r.bytes.size(), r.bytes);
    bool ok = false;
    EXPECT_EQ(e2e::objcopyToBinary(dir / "image.mcs", ok), image);
    EXPECT_TRUE(ok);
  }
}

}  // namespace
