// MCS files of pseudo-random data seeded from the input's characters (-10 n).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "promwork/convert/random.h"
#include "promwork_run.h"

namespace {

using promwork_run::console;
using promwork_run::kElapsed;
using promwork_run::kStart;
using promwork_run::kStopped;
using promwork_run::mcsData;
using promwork_run::runPromwork;

// `n` bytes drawn with state = state * 214013 + 2531011, byte = bits 16-23,
// the state set to the next seed before every 32767 bytes.
std::string expectedBytes(const std::vector<std::uint32_t>& seeds, std::size_t n) {
  std::string out;
  std::uint32_t state = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i % 32767 == 0) state = seeds.at(i / 32767);
    state = state * 214013u + 2531011u;
    out += static_cast<char>((state >> 16) & 0xFF);
  }
  return out;
}

// The generator against draws one at a time: every count around the 16
// draws taken at once, from states with every high and low bit pattern,
// with the state left behind checked through the draws that follow.
TEST(DrawRandomBytes, MatchesDrawsOneAtATime) {
  const auto drawOneByOne = [](std::uint32_t& state, std::uint8_t* out, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      state = state * 214013u + 2531011u;
      out[k] = static_cast<std::uint8_t>(state >> 16);
    }
  };
  const std::uint32_t states[] = {0, 1, 0x20, 0x7FFF, 0x8000, 0xFFFF, 0x12345678, 0x80000000u, 0xFFFFFFFFu};
  for (std::uint32_t start : states) {
    for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 100, 4095, 4096}) {
      std::vector<std::uint8_t> out(n + 5, 0xAA), reference(n + 5, 0x55);
      std::uint32_t state = start, referenceState = start;
      promwork::drawRandomBytes(state, out.data(), n);
      drawOneByOne(referenceState, reference.data(), n);
      EXPECT_EQ(state, referenceState) << start << " " << n;
      promwork::drawRandomBytes(state, out.data() + n, 5);
      drawOneByOne(referenceState, reference.data() + n, 5);
      EXPECT_EQ(out, reference) << start << " " << n;
    }
  }
}

TEST(RandomMcs, SeedOneGivesTheKnownSequence) {
  // The generator's first numbers from seed 1 are 41, 18467, 6334, 26500, 19169.
  e2e::TempDir dir;
  dir.write("seed.txt", std::string(1, '\x01'));
  ASSERT_EQ(runPromwork(dir, {"-10", "1", "-i", "seed.txt", "-o", "out.mcs"}).status, 0);
  std::string data = mcsData(dir, "out.mcs");
  ASSERT_EQ(data.size(), 128u);
  EXPECT_EQ(data.substr(0, 5), e2e::bytes({41, 18467 & 0xFF, 6334 & 0xFF, 26500 & 0xFF, 19169 & 0xFF}));
  EXPECT_EQ(data, expectedBytes({1}, 128));
}

TEST(RandomMcs, ReseedsEvery32767BytesFromTheInput) {
  const struct {
    std::string input;
    std::string kbits;
    std::vector<std::uint32_t> seeds;
  } cases[] = {
      // The end of the input reads as a blank (32); later seeds count up.
      {"", "1", {32}},
      {"A", "512", {65, 32, 33}},
      // White space and line ends are characters like any other.
      {"A \n\xF0", "4096", {65, 32, 10, 240, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44}},
  };
  for (const auto& c : cases) {
    e2e::TempDir dir;
    dir.write("seed.txt", c.input);
    e2e::RunResult run = runPromwork(dir, {"-10", c.kbits, "-i", "seed.txt", "-o", "out.mcs"});
    EXPECT_EQ(run.status, 0);
    std::size_t n = std::stoul(c.kbits) * 128;
    EXPECT_TRUE(mcsData(dir, "out.mcs") == expectedBytes(c.seeds, n)) << c.kbits;
    EXPECT_TRUE(e2e::startsWith(console(run),
                                kStart + "\nGenerating [out.mcs]: " + c.kbits + "-kbit MCS file with random data\n"));
  }
}

TEST(RandomMcs, RecordLayout) {
  e2e::TempDir dir;
  dir.write("seed.txt", "seed");
  ASSERT_EQ(runPromwork(dir, {"-10", "4096", "-i", "seed.txt", "-o", "big.mcs"}).status, 0);
  std::string text = dir.read("big.mcs");
  EXPECT_TRUE(e2e::startsWith(text, ":020000020000FC\n:20000000"));
  EXPECT_EQ(text.substr(text.size() - 12), ":00000001FF\n");
  // 16384 full data records, one extended linear address record per further 64 KiB page.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 16384 + 7);
  for (int page = 1; page <= 7; ++page) {
    char line[32];
    std::snprintf(line, sizeof line, "\n:02000004%04X%02X\n:20000000", page, (256 - 6 - page) & 0xFF);
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }

  ASSERT_EQ(runPromwork(dir, {"-10", "1", "-i", "seed.txt", "-o", "small.mcs"}).status, 0);
  std::string small = dir.read("small.mcs");
  EXPECT_EQ(std::count(small.begin(), small.end(), '\n'), 1 + 4 + 1);
}

TEST(RandomMcs, NoDataForZeroOrNegativeSizes) {
  for (const char* kbits : {"0", "-5", "-16777216"}) {
    e2e::TempDir dir;
    dir.write("seed.txt", "A");
    e2e::RunResult run = runPromwork(dir, {"-10", kbits, "-i", "seed.txt", "-o", "out.mcs"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("out.mcs"), ":020000020000FC\n:00000001FF\n");
    EXPECT_EQ(console(run),
              kStart + "\nGenerating [out.mcs]: " + kbits + "-kbit MCS file with random data\n\n " + kElapsed);
  }
}

TEST(RandomMcs, SizesBeyondTheByteCountAreRefused) {
  const struct {
    std::string kbits;
    std::string shown;
  } cases[] = {{"16777216", "16777216"}, {"-16777217", "-16777217"}, {"99999999999", "2147483647"}};
  for (const auto& c : cases) {
    e2e::TempDir dir;
    dir.write("seed.txt", "A");
    e2e::RunResult run = runPromwork(dir, {"-10", c.kbits, "-i", "seed.txt", "-o", "out.mcs"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(console(run), kStart + "(promwork) random MCS file size [" + c.shown +
                                "] Kbits out of range (-16777216 to 16777215)\n" + kStopped);
    EXPECT_EQ(dir.read("out.mcs"), "");
  }
}

}  // namespace
