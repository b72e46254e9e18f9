// The MCS record reader: through the byte count and the byte stream, and
// record by record with the fast path on and off, which must read alike.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/record_paths.h"
#include "common/run_context.h"
#include "fuzz_support.h"
#include "promwork/assemble/bitcount.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/record.h"
#include "promwork/run.h"

namespace {

// Whether checksums are checked, taken from the input.
bool checksumTestOf(const std::uint8_t* data, std::size_t size) { return !(size > 0 && (data[0] & 1)); }

// The steps of reading the input record by record (or through the byte
// stream with a run limit), the status and the reports, with the fast path
// on or off.
std::string readSteps(const std::uint8_t* data, std::size_t size, bool plain, std::string& keep,
                      std::size_t runLimit = SIZE_MAX, bool recordRuns = false) {
  std::string steps;
  const fuzzing::CaughtRun run = fuzzing::runCaught(promwork::promworkProfile(), [&] {
    const promwork::ReaderOptions options{.checksumTest = checksumTestOf(data, size), .plainPath = plain};
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    if (recordRuns) record_paths::readRecordFields(*channel, options, plain, steps);
    else if (runLimit == SIZE_MAX) record_paths::readRecords(*channel, options, steps);
    else record_paths::readStream(*channel, options, runLimit, steps);
    return 0;
  });
  return steps + "status " + std::to_string(run.status) + "\n" + record_paths::withoutDates(run.reports);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::quietStreams();
  std::string keep;
  tf::runGuarded(promwork::promworkProfile(), [&] {
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    promwork::countMcsBytes(*channel, {.checksumTest = checksumTestOf(data, size)});
    return 0;
  });
  tf::runGuarded(promwork::promworkProfile(), [&] {
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    promwork::McsByteStream stream(*channel, {});
    std::uint8_t byte = 0;
    std::uint32_t sum = 0;
    while (stream.getMcsByte(byte) == 1) sum += byte + static_cast<std::uint32_t>(stream.position().absAddress);
    return static_cast<int>(sum & 1);
  });
  // The bit tally a run at a time against byte by byte, over the runs the
  // byte stream hands out.
  tf::runGuarded(promwork::promworkProfile(), [&] {
    tf::ChannelPtr channel = fuzzing::channelOver(data, size, keep);
    promwork::McsByteStream stream(*channel, {});
    promwork::CfgBitTally runs, bytewise;
    const std::uint8_t* bytes = nullptr;
    while (std::int32_t n = stream.getMcsBytes(bytes)) {
      runs = promwork::tallyCfgRun(runs, bytes, static_cast<std::size_t>(n));
      for (std::int32_t i = 0; i < n; ++i) bytewise = promwork::tallyCfgBits(bytewise, bytes[i]);
    }
    if (runs.zeros != bytewise.zeros || runs.ones != bytewise.ones || runs.pendingOnes != bytewise.pendingOnes)
      std::abort();
    return 0;
  });
  std::string general = readSteps(data, size, false, keep);
  std::string plain = readSteps(data, size, true, keep);
  if (plain != general) {
    std::fprintf(stderr, "fast path:\n%s\ngeneral reader:\n%s\n", plain.c_str(), general.c_str());
    std::abort();
  }
  // The byte stream in runs of records against record by record, with a
  // run limit taken from the input.
  const std::size_t runLimit = size > 1 ? data[1] * 16u : 0;
  std::string records = readSteps(data, size, false, keep, runLimit);
  std::string runs = readSteps(data, size, true, keep, runLimit);
  if (runs != records) {
    std::fprintf(stderr, "in runs:\n%s\nrecord by record:\n%s\n", runs.c_str(), records.c_str());
    std::abort();
  }
  // Whole data records in runs against one at a time.
  records = readSteps(data, size, false, keep, SIZE_MAX, true);
  runs = readSteps(data, size, true, keep, SIZE_MAX, true);
  if (runs != records) {
    std::fprintf(stderr, "records in runs:\n%s\none at a time:\n%s\n", runs.c_str(), records.c_str());
    std::abort();
  }
  return 0;
}
