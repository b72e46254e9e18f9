/*
 * Counts the 0 and 1 bits in the data bytes of an MCS file and prints the totals with their ratio.
 * countMcs01 opens the channel and reports, while countMcsBits pulls runs of bytes from the stream
 * and gathers short ones into blocks. Plain data needs only a population count. A bitstream goes
 * through tallyCfgRun, whose tally passes from run to run in file order, because 1 bits count
 * there only once a later 0 bit follows them.
 */
#include "promwork/assemble/bitcount.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "common/format.h"
#include "common/kernels/bytes.h"
#include "common/messages.h"
#include "promwork/mcs/bytestream.h"

namespace promwork {

namespace {

[[noreturn]] void tooManyBytes(tf::Channel& input, std::int64_t byteLimit) {
  tf::reportError(
      tf::strFormat("(promwork) [%s] holds more than [%lld] data bytes; its bit count would not fit 32 bits",
                    input.path.c_str(), static_cast<long long>(byteLimit)),
      &input, 1);
}

}  // namespace

// Runs must arrive in file order, since the 1 bits left waiting by one are settled by the next.
// For 00 F1 FF, `end` is 2 and 13 bits are 1; the four above the last 0 bit of F1 and the eight of
// FF wait, so zeros grows by 11, ones by 1 plus the earlier pendingOnes, and pendingOnes becomes
// 12.
CfgBitTally tallyCfgRun(CfgBitTally tally, const std::uint8_t* bytes, std::size_t n) {
  std::size_t end = n;  // just after the last byte with a 0 bit
  while (end > 0 && bytes[end - 1] == 0xFF) --end;
  const auto bits = static_cast<std::int64_t>(8 * n);
  // No 0 bit here, so nothing waiting is settled; an empty run adds nothing. Returning also keeps
  // bytes[end - 1] below in bounds.
  if (end == 0) {
    tally.pendingOnes += bits;
    return tally;
  }
  // The 1 bits above the last 0 bit wait; all others are followed by it.
  const auto ones = static_cast<std::int64_t>(tf::popcountBytes(bytes, n));
  const std::int64_t waiting = detail::kOnesAbove[bytes[end - 1]] + static_cast<std::int64_t>(8 * (n - end));
  tally.zeros += bits - ones;
  tally.ones += tally.pendingOnes + ones - waiting;
  tally.pendingOnes = waiting;
  return tally;
}

McsBitCount countMcsBits(tf::Channel& input, ReaderOptions reading, bool asBitstream, std::int64_t byteLimit) {
  McsByteStream stream(input, reading);
  McsBitCount count;
  CfgBitTally tally;
  std::int64_t ones = 0;
  const auto countBytes = [&](const std::uint8_t* bytes, std::size_t n) {
    if (asBitstream) tally = tallyCfgRun(tally, bytes, n);
    else ones += static_cast<std::int64_t>(tf::popcountBytes(bytes, n));
  };
  // Short runs (a record's 16 bytes, say) are gathered into a block and
  // counted a block at a time: they are too few for the counting kernels.
  std::uint8_t block[4096];
  std::size_t held = 0;
  const std::uint8_t* bytes = nullptr;
  const auto runLimit = [&] {  // within the limit
    return static_cast<std::size_t>(std::clamp<std::int64_t>(byteLimit - count.total, 0, sizeof block));
  };
  while (std::int32_t n = stream.getMcsBytes(bytes, runLimit())) {
    count.total += n;
    if (count.total > byteLimit) tooManyBytes(input, byteLimit);
    const auto size = static_cast<std::size_t>(n);  // at most the block's size
    // With 4090 bytes held, a run of 16 would overflow the block, so the held bytes are counted
    // first and the run starts a fresh block.
    if (held + size > sizeof block) {
      countBytes(block, held);
      held = 0;
    }
    // A long run skips the copy only when nothing is held; otherwise it would be tallied ahead of
    // earlier bytes, which breaks the bitstream count.
    if (size >= 1024 && held == 0) {
      countBytes(bytes, size);
    } else {
      std::memcpy(block + held, bytes, size);
      held += size;
    }
  }
  // Counts what the last partial block holds; with nothing held it adds zero.
  countBytes(block, held);
  if (!asBitstream) {
    tally.ones = ones;
    // Data bits are either 1 or 0, so the zeros are the remainder, and pendingOnes stays 0.
    tally.zeros = count.total * 8 - ones;
  }
  count.bits = tally;
  return count;
}

void countMcs01(tf::Channel* input, bool isData, ReaderOptions reading) {
  if (input == nullptr) {
    tf::msgPrint("countMcs01 NULL inp channel", tf::kBlankBefore, tf::To::Both);
    return;
  }
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Counting number of 0s and 1s in MCS file [%s] (MCS = %s)", input->path.c_str(),
                             isData ? "data" : "bitstream"),
               tf::kBlankAround, tf::To::Both);
  McsBitCount count = countMcsBits(*input, reading, !isData);
  tf::closeChannel(*input);

  // Every value below fits 32 bits: countMcsBits keeps total * 8 in range.
  const long total = static_cast<long>(count.total);
  const long zeros = static_cast<long>(count.bits.zeros);
  const long ones = static_cast<long>(count.bits.ones);
  if (isData) {
    tf::msgPrint(tf::strFormat("==> Processed [%ld] bytes [%ld] bits", total, total * 8), tf::kBlankBefore,
                 tf::To::Both);
  } else {
    const long counted = static_cast<long>(countedBytes(count.bits));
    tf::msgPrint(
        tf::strFormat("==> Processed [%ld|0x%08X of %ld|0x%08X] bytes\n\t      [%ld of %ld] bits", counted,
                      static_cast<unsigned>(counted), total, static_cast<unsigned>(total), counted * 8, total * 8),
        tf::kBlankBefore, tf::To::Both);
  }
  tf::msgPrint(tf::strFormat("  - Number of 0 bits : %12ld", zeros), tf::kBlankBefore, tf::To::Both);
  tf::msgPrint(tf::strFormat("  - Number of 1 bits : %12ld", ones), tf::kBlankBefore, tf::To::Both);
  double ratio;
  // Without counted 1 bits the ratio is infinite, or not a number if there are no 0 bits either. A
  // bitstream of only 0xFF bytes takes that last case, as all its bits are still waiting.
  if (ones != 0) ratio = static_cast<double>(zeros) / static_cast<double>(ones);
  else if (zeros != 0) ratio = std::numeric_limits<double>::infinity();
  else ratio = std::numeric_limits<double>::quiet_NaN();
  tf::msgPrint(tf::strFormat("  - 0:1 ratio = %10.1f : 1", ratio), tf::kBlankAround, tf::To::Both);
}

}  // namespace promwork
