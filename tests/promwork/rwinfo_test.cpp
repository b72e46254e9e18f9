// PROM images in the read-write format (-17).
#include <gtest/gtest.h>

#include <string>

#include "promwork_run.h"

namespace {

using mcs_text::Bytes;
using promwork_run::logBody;
using promwork_run::pattern;
using promwork_run::runPromworkLogged;

// The PROM image a bitstream of `counted` bytes gives: the bitstream, 0xFF
// to the end of its last row, then the user rows.
Bytes promImage(const Bytes& bitstream, std::size_t counted, std::size_t rows) {
  Bytes image(bitstream.begin(), bitstream.begin() + static_cast<long>(counted));
  // Rounds up to whole 512-byte rows: 100000 bytes use 196 rows, or 100352 bytes, and 0 bytes use
  // none.
  std::size_t used = (counted + 511) / 512;
  image.resize(used * 512, 0xFF);
  // Each row after the bitstream starts with the mark C9 C9. When the bitstream uses every row the
  // loop adds nothing, so no row carries the count.
  for (std::size_t row = used; row < rows; ++row) {
    Bytes user(512, 0xFF);
    user[0] = user[1] = 0xC9;
    if (row == rows - 1) {
      // Only the last row records how many rows the bitstream uses, high byte first: 196 is stored
      // as 00 C4.
      user[10] = static_cast<std::uint8_t>(used >> 8);
      user[11] = static_cast<std::uint8_t>(used);
    }
    image.insert(image.end(), user.begin(), user.end());
  }
  return image;
}

// `length` bytes ending in a byte with a 0 bit, padded with 0xFF to `total`.
Bytes bitstream(std::size_t length, std::size_t total) {
  Bytes bytes = pattern(length, 13);
  bytes.resize(total, 0xFF);
  // The padding is told from the bitstream only by being 0xFF, so the last real byte must differ
  // from it or the count would come out short. A length of 0 makes at() throw.
  bytes.at(length - 1) = 0x12;
  return bytes;
}

TEST(ReadWriteImage, BitstreamThenUserRows) {
  e2e::TempDir dir;
  const Bytes input = bitstream(100000, 524288);
  dir.write("bs.mcs", mcs_text::image(input, 0, 16));
  e2e::RunResult run = runPromworkLogged(dir, {"-17", "4", "-i", "bs.mcs", "-o", "prom.mcs"});
  EXPECT_EQ(run.status, 0);
  // The figures follow from the sizes: 100000 * 8 = 800000 bits, 1024 - 196 = 828 free rows, and
  // 828 * 31 = 25668 blocks.
  EXPECT_EQ(logBody(dir),
            "\nCalculating [bs.mcs] bitstream size\n"
            "==> Counted [800000 of 4194304] bits\n"
            "==> [828 of 1024] rows available for user data\n"
            "    - each row has 31 user data blocks w/ 128 bits/block\n"
            "    - max [25668] user data blocks available\n");
  const Bytes image = promImage(input, 100000, 1024);
  ASSERT_EQ(image.size(), 524288u);
  EXPECT_EQ(image[1023 * 512 + 10], 0x00);
  EXPECT_EQ(image[1023 * 512 + 11], 0xC4);  // 196 rows
  EXPECT_EQ(dir.read("prom.mcs"), mcs_text::image(image));
  bool ok = false;
  // objcopy reads the file back independently, so the check does not rest on the test's own MCS
  // text alone.
  EXPECT_EQ(e2e::objcopyToBinary(dir / "prom.mcs", ok), mcs_text::asString(image));
  EXPECT_TRUE(ok);
}

TEST(ReadWriteImage, RowSizedBitstreamAndEmptyBitstreams) {
  // 100352 is exactly 196 rows, so no fill is needed and the log leaves out the "of" part. Input
  // that is all 0xFF counts as 0 bits, and then every row is a user row with a stored count of 0.
  struct Case {
    const char* name;
    std::string mcs;
    const char* rows;
    std::string counted;
    Bytes image;
  } cases[] = {
      {"whole rows", mcs_text::image(bitstream(100352, 100352)), "2", "==> Counted [802816] bits\n",
       promImage(bitstream(100352, 100352), 100352, 512)},
      {"padding only", mcs_text::image(Bytes(40, 0xFF)), "2", "==> Counted [0 of 320] bits\n", promImage({}, 0, 512)},
      {"no data", ":00000001FF\n", "4", "==> Counted [0] bits\n", promImage({}, 0, 1024)},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("bs.mcs", c.mcs);
    EXPECT_EQ(runPromworkLogged(dir, {"-17", c.rows, "-i", "bs.mcs", "-o", "prom.mcs"}).status, 0) << c.name;
    EXPECT_NE(logBody(dir).find(c.counted), std::string::npos) << c.name << "\n" << logBody(dir);
    bool ok = false;
    EXPECT_EQ(e2e::objcopyToBinary(dir / "prom.mcs", ok), mcs_text::asString(c.image)) << c.name;
  }
}

TEST(ReadWriteImage, BitstreamFillingThePromIsRefused) {
  // 262144 bytes are exactly 512 * 512, which leaves no user row, so even an exact fit is refused.
  // 300000 bytes round up to 586 rows.
  struct Case {
    std::size_t length;
    const char* line;
  } cases[] = {
      {262144, "==> [bs.mcs] uses [512 of 512] PROM rows for bitstream data\n"},
      {300000, "==> [bs.mcs] uses [586 of 512] PROM rows for bitstream data\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("bs.mcs", mcs_text::image(bitstream(c.length, c.length)));
    e2e::RunResult run = runPromworkLogged(dir, {"-17", "2", "-i", "bs.mcs", "-o", "prom.mcs"});
    EXPECT_EQ(run.status, 1) << c.length;
    std::string counted = "==> Counted [" + std::to_string(c.length * 8) + "] bits\n";
    EXPECT_EQ(logBody(dir), "\nCalculating [bs.mcs] bitstream size\n" + counted + c.line);
    EXPECT_EQ(dir.read("prom.mcs"), "");
  }
  // One row less fits.
  e2e::TempDir dir;
  // 261632 is 511 * 512, so the one row left is both the first user row and the one that holds the
  // count.
  dir.write("bs.mcs", mcs_text::image(bitstream(261632, 261632)));
  EXPECT_EQ(runPromworkLogged(dir, {"-17", "2", "-i", "bs.mcs", "-o", "prom.mcs"}).status, 0);
  EXPECT_NE(logBody(dir).find("==> [1 of 512] rows available for user data\n"), std::string::npos);
}

}  // namespace
