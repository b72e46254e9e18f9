// promwork -bin2mcs run in-process on raw and BIT files the input describes,
// placed one after another or at segment addresses from a base, against a
// byte map built here: the same bytes at the same addresses, records by the
// writer's rules, or a refusal (status 1) where the map says an input cannot
// go where it should.
//
// The input: a byte of switches (bits 0-1 the base, bit 2 -segaddr, bits
// 3-4 the record length), then for each of up to four inputs five bytes: its
// size (two, up to 1023), whether it is a BIT file (the low bit of the
// third), and its segment address (two: the low 15 bits, times 256 when the
// high bit is set).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../support/bit_file.h"
#include "../support/written_mcs.h"
#include "cli_fuzz.h"
#include "promwork/run.h"

using fuzzing::check;

namespace {

constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;
constexpr std::uint64_t kBases[] = {0, 0x1235, 0xFFF0, 0xFFFFF000u};
constexpr int kRecordBytes[] = {32, 16, 7, 255};  // 32 without -reclen

std::string readAll(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  fuzzing::quietStreams();
  fuzzing::resetScratch();
  const std::uint64_t base = kBases[data[0] & 3];
  const bool segments = (data[0] & 4) != 0;
  const int recordBytes = kRecordBytes[data[0] >> 3 & 3];
  std::vector<std::string> args = {"promwork", "-d", "-o", "out.mcs", "-bin2mcs", "-base", std::to_string(base)};
  if (recordBytes != 32) args.insert(args.end(), {"-reclen", std::to_string(recordBytes)});
  args.push_back("-i");
  std::vector<std::string> offsets;
  std::map<std::uint64_t, std::uint8_t> expected;
  bool refused = false;
  std::uint64_t next = base, lastOffset = 0;
  for (std::size_t k = 0; k < 4 && 1 + 5 * k + 5 <= size; ++k) {
    const std::uint8_t* d = data + 1 + 5 * k;
    const std::size_t n = (static_cast<std::size_t>(d[0]) << 8 | d[1]) & 1023;
    const bool bit = (d[2] & 1) != 0;
    const unsigned word = static_cast<unsigned>(d[3]) << 8 | d[4];
    const std::uint64_t offset = (word & 0x7FFF) * ((word & 0x8000) != 0 ? 256u : 1u);
    std::string bytes;
    for (std::size_t j = 0; j < n; ++j) bytes += static_cast<char>((j * 7 + k * 31) & 0xFF);
    const std::string name = "in" + std::to_string(k) + (bit ? ".bit" : ".bin");
    std::ofstream(name, std::ios::binary) << (bit ? bit_file::file(bytes) : bytes);
    args.push_back(name);
    offsets.push_back(std::to_string(offset));
    // The model: where the input goes, or why it cannot.
    const std::uint64_t address = segments ? base + offset : next;
    if ((segments && offset < lastOffset) || address < next || address + n > kAddressSpace) refused = true;
    lastOffset = offset;
    for (std::size_t j = 0; j < n && !refused; ++j) expected[address + j] = static_cast<std::uint8_t>(bytes[j]);
    next = address + n;
  }
  if (args.back() == "-i") return 0;
  if (segments) {
    args.push_back("-segaddr");
    args.insert(args.end(), offsets.begin(), offsets.end());
  }
  std::vector<const char*> argv;
  for (const std::string& word : args) argv.push_back(word.c_str());
  const int status = promwork::runPromwork(static_cast<int>(argv.size()), argv.data());
  const std::string written = readAll("out.mcs");
  if (refused) {
    check(status == 1 && written.empty());
    return 0;
  }
  check(status == 0);
  const written_mcs::Parsed parsed = written_mcs::parse(written);
  check(parsed.problem.empty());
  check(written_mcs::byteMap(parsed.records) == expected);
  check(written_mcs::ruleProblem(parsed.records, static_cast<std::size_t>(recordBytes)).empty());
  return 0;
}
