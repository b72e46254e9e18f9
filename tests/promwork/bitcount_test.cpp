// The bit walk of configuration bitstreams and the -15 bit count.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "inprocess.h"
#include "promwork/assemble/bitcount.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/run.h"
#include "promwork_run.h"

namespace {

using mcs_text::Bytes;
using promwork::CfgBitTally;
using promwork_run::logBody;
using promwork_run::runPromworkLogged;

// The tally returned for one byte is the starting state for the next, because 1s still waiting at
// the end of a byte may be confirmed by a 0 in a later one. Bytes must therefore go in file order;
// no bytes leave the default tally.
CfgBitTally tallyOf(const Bytes& bytes) {
  CfgBitTally tally;
  for (std::uint8_t byte : bytes) tally = promwork::tallyCfgBits(tally, byte);
  return tally;
}

// The walk written out bit by bit, as a reference.
CfgBitTally walkBits(const Bytes& bytes) {
  CfgBitTally tally;
  // Bits are taken from the least significant up, so 0x7F reads as seven 1s and then a 0, and 0xFE
  // as a 0 and then seven 1s. Turning this order round would change the pending counts.
  for (std::uint8_t byte : bytes)
    for (int bit = 0; bit < 8; ++bit) {
      if ((byte >> bit) & 1) {
        // A 1 only waits here; it moves into ones when a later 0 is met. Whatever still waits at
        // the end is the trailing run, which stays out of ones.
        ++tally.pendingOnes;
      } else {
        ++tally.zeros;
        tally.ones += tally.pendingOnes;
        tally.pendingOnes = 0;
      }
    }
  return tally;
}

// The counted bytes are the confirmed bits rounded up to whole bytes. In the second row 9 zeros
// and 15 ones make 24 bits, so 3 bytes; 0xFE confirms one bit and still counts as 1 byte; 0xFF
// 0x80 confirms 15 bits, so 2 bytes.
TEST(CfgBitWalk, Table) {
  struct Case {
    Bytes bytes;
    std::int64_t zeros, ones, pending, counted;
  } cases[] = {
      {{}, 0, 0, 0, 0},
      {{0x00, 0xFF, 0x7F, 0xFF, 0xFF}, 9, 15, 16, 3},
      {{0xFE}, 1, 0, 7, 1},         // bit 0 is the last 0 bit: the byte counts, its 1s do not
      {{0xFF, 0xFF}, 0, 0, 16, 0},  // padding only
      {{0x00}, 8, 0, 0, 1},
      {{0x7F}, 1, 7, 0, 1},
      {{0xFF, 0x80}, 7, 8, 1, 2},
      {{0x01, 0xFF, 0xFF, 0x7F, 0xFF}, 8, 24, 8, 4},
      {{0x55, 0xAA}, 8, 7, 1, 2},
  };
  for (const Case& c : cases) {
    CfgBitTally tally = tallyOf(c.bytes);
    EXPECT_EQ(tally.zeros, c.zeros) << testing::PrintToString(c.bytes);
    EXPECT_EQ(tally.ones, c.ones) << testing::PrintToString(c.bytes);
    EXPECT_EQ(tally.pendingOnes, c.pending) << testing::PrintToString(c.bytes);
    EXPECT_EQ(promwork::countedBytes(tally), c.counted) << testing::PrintToString(c.bytes);
  }
}

TEST(CfgBitWalk, MatchesTheBitByBitWalk) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    Bytes bytes(random() % 40);
    // Mostly 0xFF, like padded bitstreams, with some other values between.
    for (std::uint8_t& byte : bytes) byte = random() % 3 == 0 ? static_cast<std::uint8_t>(random()) : 0xFF;
    CfgBitTally slow = walkBits(bytes);
    // Byte by byte, and in runs split at random places (empty runs too).
    CfgBitTally runs;
    for (std::size_t at = 0; at < bytes.size();) {
      // The length runs from 0 to all that is left, both included. An empty run leaves the
      // position where it was, so the loop simply draws again, and the tally must come through
      // unchanged.
      std::size_t n = random() % (bytes.size() - at + 1);
      runs = promwork::tallyCfgRun(runs, bytes.data() + at, n);
      at += n;
    }
    // Both ways must agree with the reference in all three counts; comparing pendingOnes as well
    // catches a 1 that was confirmed too early or too late.
    for (const CfgBitTally& fast : {tallyOf(bytes), runs}) {
      ASSERT_EQ(fast.zeros, slow.zeros) << testing::PrintToString(bytes);
      ASSERT_EQ(fast.ones, slow.ones) << testing::PrintToString(bytes);
      ASSERT_EQ(fast.pendingOnes, slow.pendingOnes) << testing::PrintToString(bytes);
    }
  }
}

// These five bytes hold 9 zeros and 31 ones. The last 0 is the top bit of 0x7F, so as a bitstream
// only the first 3 bytes and 15 ones count, and the 16 ones after them are left out.
const std::string kFiveBytes = mcs_text::image({0x00, 0xFF, 0x7F, 0xFF, 0xFF});

TEST(BitCount, DataAndBitstream) {
  e2e::TempDir dir;
  dir.write("c.mcs", kFiveBytes);
  dir.write("other.mcs", mcs_text::image({0x00, 0x00}));
  // Two inputs are given, yet the expected log below has a section for c.mcs alone.
  e2e::RunResult run = runPromworkLogged(dir, {"-15", "data", "-i", "c.mcs", "other.mcs", "-o", "o.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(logBody(dir),
            "\nCounting number of 0s and 1s in MCS file [c.mcs] (MCS = data)\n"
            "\n==> Processed [5] bytes [40] bits"
            "\n  - Number of 0 bits :            9"
            "\n  - Number of 1 bits :           31"
            "\n  - 0:1 ratio =        0.3 : 1\n");
  // The counts go to the log and the console, and nothing of them is read back from the -o file.
  EXPECT_EQ(dir.read("o.txt"), "");
  EXPECT_NE(run.err.find("\n  - Number of 1 bits :           31"), std::string::npos);

  // The kind is given in capitals here and as cfg in the next test; both select the bitstream
  // count. The ratio is 9 / 15 = 0.6, where the data count gave 9 / 31, printed as 0.3.
  run = runPromworkLogged(dir, {"-15", "CFG", "-i", "c.mcs", "-o", "o.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(logBody(dir),
            "\nCounting number of 0s and 1s in MCS file [c.mcs] (MCS = bitstream)\n"
            "\n==> Processed [3|0x00000003 of 5|0x00000005] bytes\n\t      [24 of 40] bits"
            "\n  - Number of 0 bits :            9"
            "\n  - Number of 1 bits :           15"
            "\n  - 0:1 ratio =        0.6 : 1\n");
}

// The ratio is printed even with no 1s to divide by: 0 / 0 must come out as nan and 8 / 0 as inf.
// The first case is all 1s, so no bit is confirmed and 0 of its 40 bytes count.
TEST(BitCount, NothingToDivideBy) {
  struct Case {
    const char* kind;
    std::string mcs;
    std::string summary;
  } cases[] = {
      {"cfg", mcs_text::image(Bytes(40, 0xFF)),
       "\n==> Processed [0|0x00000000 of 40|0x00000028] bytes\n\t      [0 of 320] bits"
       "\n  - Number of 0 bits :            0\n  - Number of 1 bits :            0"
       "\n  - 0:1 ratio =        nan : 1\n"},
      {"data", ":00000001FF\n",
       "\n==> Processed [0] bytes [0] bits"
       "\n  - Number of 0 bits :            0\n  - Number of 1 bits :            0"
       "\n  - 0:1 ratio =        nan : 1\n"},
      {"data", mcs_text::image({0x00}),
       "\n==> Processed [1] bytes [8] bits"
       "\n  - Number of 0 bits :            8\n  - Number of 1 bits :            0"
       "\n  - 0:1 ratio =        inf : 1\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("c.mcs", c.mcs);
    EXPECT_EQ(runPromworkLogged(dir, {"-15", c.kind, "-i", "c.mcs", "-o", "o.txt"}).status, 0);
    std::string log = logBody(dir);
    // The heading ends in a closing bracket and a line feed; skipping those two characters leaves
    // only the summary, so one comparison serves both kinds.
    EXPECT_EQ(log.substr(log.find(")\n") + 2), c.summary) << c.kind;
  }
}

TEST(BitCount, RefusesMoreBytesThanItsBitCountsHold) {
  inproc::Session session(promwork::promworkProfile());
  tf::ChannelPtr input = session.inputChannel(kFiveBytes, "big.mcs");
  // The last argument is the largest number of data bytes accepted. Five bytes against a limit of
  // 4 must stop with status 1.
  EXPECT_EQ(session.stopStatus([&] { promwork::countMcsBits(*input, {}, true, 4); }), 1);
  std::string console = e2e::maskDates(session.console());
  EXPECT_NE(console.find("Error  : (promwork) [" + input->path +
                         "] holds more than [4] data bytes; its bit count would not fit 32 bits\n"),
            std::string::npos)
      << console;
  // A file of exactly the limit still passes: five bytes against 5. With the third argument false
  // the 16 trailing ones are included, which gives 31.
  input = session.inputChannel(kFiveBytes, "fits.mcs");
  promwork::McsBitCount count = promwork::countMcsBits(*input, {}, false, 5);
  EXPECT_EQ(count.total, 5);
  EXPECT_EQ(count.bits.ones, 31);
}

TEST(BitCount, BadInputStops) {
  e2e::TempDir dir;
  dir.write("bad.mcs", "hello\n");
  e2e::RunResult run = runPromworkLogged(dir, {"-15", "data", "-i", "bad.mcs", "-o", "o.txt"});
  EXPECT_EQ(run.status, 1);
  // The heading is already in the log when the reader stops, so the error follows it and no
  // summary appears.
  EXPECT_EQ(logBody(dir),
            "\nCounting number of 0s and 1s in MCS file [bad.mcs] (MCS = data)\n"
            "Error  : Invalid char [hello]; may not be an MCS file\n[bad.mcs: line 2]:[hello]\n" +
                promwork_run::kStopped);
}

}  // namespace
