// The MCS writer driven by a list of steps (puts, gaps, moves, a start
// address) at a record length of 1 to 255, its output read back through
// the record core: every byte put is there at its address, every other byte
// is a gap byte (0xFF) of a gap, and the records keep the length rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "common/run_context.h"
#include "fuzz_support.h"
#include "promwork/mcs/writer.h"
#include "promwork/run.h"
#include "tests/support/written_mcs.h"

namespace {

constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

// The next `n` input bytes as a little-endian number (0 past the end).
std::uint64_t take(const std::uint8_t* data, std::size_t size, std::size_t& at, int n) {
  std::uint64_t value = 0;
  for (int k = 0; k < n; ++k, ++at)
    if (at < size) value |= std::uint64_t{data[at]} << (8 * k);
  return value;
}

}  // namespace

// The input: the record length (1 + byte % 255), a byte of switches (bit 0:
// records held), then steps of a kind byte and its numbers.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  fuzzing::quietStreams();
  const std::int32_t recordBytes = 1 + data[0] % 255;
  tf::ChannelPtr output = tf::makeChannel("fuzz.mcs");
  output->attach(std::tmpfile());  // the channel gives its stream a buffer of its own: no memory stream

  std::map<std::uint64_t, std::uint8_t> put;                     // the bytes put, and padded gap bytes
  std::vector<std::pair<std::uint64_t, std::uint64_t>> skipped;  // the gaps skipped: [from, to)
  std::vector<std::uint64_t> moves;
  int startType = 0;
  std::uint32_t startValue = 0;
  std::uint64_t next = 0;  // the address of the next byte
  std::uint8_t counter = 0;
  const int status = tf::runGuarded(promwork::promworkProfile(), [&] {
    promwork::McsWriter writer(*output, {.progressEnd = false, .hold = (data[1] & 1) != 0, .recordBytes = recordBytes});
    for (std::size_t at = 2; at < size && next < kAddressSpace;) {
      const std::uint8_t kind = data[at++];
      const std::uint64_t room = kAddressSpace - next;
      switch (kind % 5) {
        case 0: {  // put a run, or byte by byte
          const std::uint64_t n = std::min<std::uint64_t>(take(data, size, at, 2) % 4097, room);
          std::vector<std::uint8_t> bytes(n);
          for (std::uint8_t& byte : bytes) byte = counter++;
          if (kind & 8) {
            for (std::uint8_t byte : bytes) writer.put(byte);
          } else {
            writer.put(bytes);
          }
          for (std::uint8_t byte : bytes) put[next++] = byte;
          break;
        }
        case 1: {  // skip a gap, up to 16 MiB
          const std::uint64_t n = std::min<std::uint64_t>(take(data, size, at, 3), room);
          writer.skipGap(static_cast<std::int64_t>(n));
          skipped.emplace_back(next, next + n);
          next += n;
          break;
        }
        case 2: {  // pad a gap of up to 4 KiB
          const std::uint64_t n = std::min<std::uint64_t>(take(data, size, at, 2) % 4097, room);
          writer.padGap(static_cast<std::int64_t>(n));
          for (std::uint64_t k = 0; k < n; ++k) put[next++] = 0xFF;
          break;
        }
        case 3: {  // move on by up to 16 MiB, or to an address near the end
          const std::uint64_t by = kind & 8 ? take(data, size, at, 2) : take(data, size, at, 3);
          const std::uint64_t to = kind & 8 ? std::max(next, kAddressSpace - 1 - by) : next + by;
          if (to >= kAddressSpace) break;
          writer.moveTo(static_cast<std::uint32_t>(to));
          moves.push_back(to);
          next = to;
          break;
        }
        default:
          startType = kind & 8 ? promwork::kStartLinearRecord : promwork::kStartSegmentRecord;
          startValue = static_cast<std::uint32_t>(take(data, size, at, 4));
          writer.setStartAddress(static_cast<std::uint8_t>(startType), startValue);
          break;
      }
    }
    writer.finish();
    return 0;
  });
  fuzzing::check(status == 0);
  std::string written;
  std::FILE* file = output->stream();
  std::fflush(file);
  std::rewind(file);
  char block[4096];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) written.append(block, n);
  output->close();

  const written_mcs::Parsed parsed = written_mcs::parse(written);
  fuzzing::check(parsed.problem.empty());
  fuzzing::check(written_mcs::ruleProblem(parsed.records, static_cast<std::size_t>(recordBytes), moves).empty());
  fuzzing::check(parsed.startType == startType && parsed.startValue == startValue);
  fuzzing::check(std::is_sorted(parsed.pages.begin(), parsed.pages.end()) &&
                 std::adjacent_find(parsed.pages.begin(), parsed.pages.end()) == parsed.pages.end());
  const std::map<std::uint64_t, std::uint8_t> bytes = written_mcs::byteMap(parsed.records);
  for (const auto& [address, byte] : put) {
    const auto found = bytes.find(address);
    fuzzing::check(found != bytes.end() && found->second == byte);
  }
  // The other bytes are gap bytes of a skipped gap, and only the last
  // record holds nothing else.
  const auto inGap = [&](std::uint64_t address) {
    const auto after = std::upper_bound(skipped.begin(), skipped.end(), std::make_pair(address, kAddressSpace));
    return after != skipped.begin() && address < std::prev(after)->second;
  };
  for (const auto& [address, byte] : bytes) fuzzing::check(put.count(address) == 1 || (byte == 0xFF && inGap(address)));
  for (std::size_t r = 0; r + 1 < parsed.records.size(); ++r) {
    const written_mcs::DataRecord& record = parsed.records[r];
    const auto first = put.lower_bound(record.address);
    fuzzing::check(first != put.end() && first->first < record.end());
  }
  return 0;
}
