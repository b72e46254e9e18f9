// -mcs2bin: the placement of data and fill against cases worked out by
// hand, and the whole mode against objcopy and srec_cat on generated files
// in every shape the reader takes and on the corpus of real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "corpus.h"
#include "e2e.h"
#include "image_files.h"
#include "mcs_text.h"
#include "promwork/check/layout.h"
#include "promwork/check/placement.h"
#include "promwork/check/report.h"
#include "promwork_run.h"

namespace {

namespace fs = std::filesystem;
using image_files::haveTool;
using image_files::Image;
using image_files::Record;
using image_files::Shape;
using image_files::shell;
using image_files::writeFile;
using mcs_text::Bytes;
using promwork::PlacementTally;
using promwork_run::runPromwork;

// Drives the placer directly, without files. Each case is checked twice: by the bytes and tally
// that come out of placing, and by the plan worked out from the addresses alone.
TEST(Mcs2BinCore, PlacementFillsHolesAndTalliesThem) {
  struct Case {
    const char* name;
    std::uint64_t base;
    std::uint8_t fill;
    std::vector<Record> pieces;  // in ascending order
    Bytes expected;
    // In order: bytes handed over in all, fill between the base and the first data, fill in holes
    // between data, and the number of such holes. With base 0x0E and data at 0x10 and 0x12 that is
    // 5, 2, 1, 1.
    PlacementTally tally;
  } cases[] = {
      {"contiguous from the base", 0x100, 0xFF, {{0x100, {1, 2}}, {0x102, {3}}}, {1, 2, 3}, {3, 0, 0, 0}},
      {"two holes", 0x10, 0x00, {{0x10, {1}}, {0x13, {2}}, {0x15, {3, 4}}}, {1, 0, 0, 2, 0, 3, 4}, {7, 0, 3, 2}},
      {"base below the data, an empty piece",
       0x0E,
       0x5A,
       {{0x10, {1}}, {0x11, {}}, {0x12, {2}}},
       {0x5A, 0x5A, 1, 0x5A, 2},
       {5, 2, 1, 1}},
      {"up to the top of the address space",
       0xFFFFFFF0,
       0xFF,
       {{0xFFFFFFFE, {7, 8}}},
       promwork_run::concat(Bytes(14, 0xFF), {7, 8}),
       {16, 14, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes out;
    // The callback receives data and fill alike and appends them, so the test depends on the order
    // of the bytes but not on the size of the blocks they come in.
    promwork::BytePlacer placer(c.base, c.fill,
                                [&out](const std::uint8_t* b, std::size_t n) { out.insert(out.end(), b, b + n); });
    promwork::LayoutAccumulator layout = promwork::LayoutAccumulator::rangesOnly();
    for (const Record& p : c.pieces) {
      // The empty piece at 0x11 must be accepted without effect: the hole between 0x10 and 0x12
      // remains one hole of one byte. In the last case the data ends at 0x100000000, one past what
      // 32 bits hold.
      EXPECT_TRUE(placer.place(p.address, p.bytes.data(), p.bytes.size()));
      layout.add(p.address, p.bytes.data(), p.bytes.size());
    }
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(placer.tally(), c.tally);
    // The plan from the layout alone, before a byte is written, is the same.
    EXPECT_EQ(promwork::planPlacement(layout.finish(), c.base), c.tally);
  }

  // A hole longer than the fill block, then pieces that may not be placed:
  // below the base, and below the end of the data before. They hand over nothing.
  Bytes out;
  // Base 8 with single bytes at 8 and 100008 leaves addresses 9 to 100007 to fill: 99999 bytes in
  // one hole, 100001 bytes in all.
  promwork::BytePlacer placer(8, 0xFF,
                              [&out](const std::uint8_t* b, std::size_t n) { out.insert(out.end(), b, b + n); });
  const std::uint8_t one = 1, two = 2;
  EXPECT_TRUE(placer.place(8, &one, 1));
  EXPECT_TRUE(placer.place(100008, &two, 1));
  EXPECT_FALSE(placer.place(7, &one, 1));
  // 100008 is the address of the last byte placed, so the next piece may start at 100009 at the
  // earliest.
  EXPECT_FALSE(placer.place(100008, &one, 1));
  // Built after the refused pieces, whose bytes would show up as extra length or as a different
  // last byte.
  Bytes expected(100001, 0xFF);
  expected.front() = 1;
  expected.back() = 2;
  EXPECT_EQ(out, expected);
  EXPECT_EQ(placer.tally(), (PlacementTally{100001, 0, 99999, 1}));
}

// A word is one or two hex digits, optionally after 0x or 0X. "255" is refused for its three
// digits rather than read as decimal, and a trailing blank is not skipped. The optional keeps a
// refused word apart from the valid fill 0x00.
TEST(Mcs2BinCore, FillByteWords) {
  struct Case {
    const char* text;
    std::optional<std::uint8_t> value;
  } cases[] = {
      {"FF", 0xFF},          {"00", 0x00},         {"5a", 0x5A},         {"0x5A", 0x5A},        {"0X0f", 0x0F},
      {"7", 0x07},           {"", std::nullopt},   {"0x", std::nullopt}, {"100", std::nullopt}, {"0x1FF", std::nullopt},
      {"255", std::nullopt}, {"-1", std::nullopt}, {"G0", std::nullopt}, {"x5", std::nullopt},  {"5 ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(promwork::parseFillByte(c.text), c.value) << "[" << c.text << "]";
}

// The raw image the records stand for from `base` to their highest
// address, and the holes between their lowest and highest address.
struct Expected {
  // Holds data and both kinds of fill, whereas the two counters below leave out the fill between
  // the base and the first data byte.
  std::string bytes;
  std::uint64_t gapFill = 0;
  std::uint64_t gaps = 0;
};

// Relies on the image giving its addresses in ascending order, each once, and none below base;
// otherwise address - next would wrap around to a huge fill.
Expected expectedImage(const Image& image, std::uint64_t base, std::uint8_t fill) {
  Expected out;
  std::uint64_t next = base;
  for (const auto& [address, byte] : image) {
    // next equals base only until the first byte is added, so fill before the data is written but
    // not counted as a gap. From a base of 0x100, data up to 0x10F followed by 0x120 counts one
    // gap of 16.
    if (address > next && next != base) {
      out.gapFill += address - next;
      ++out.gaps;
    }
    out.bytes.append(static_cast<std::size_t>(address - next), static_cast<char>(fill));
    out.bytes += static_cast<char>(byte);
    next = address + 1;
  }
  return out;
}

// For the records of "holes in one page" the gaps are 16, 24 and 191 bytes, which gives "==>
// filled 231 bytes in 3 gaps with 0xFF".
std::string filledLine(const Expected& e, std::uint8_t fill) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", fill);
  return "==> filled " + std::to_string(e.gapFill) + " bytes in " + std::to_string(e.gaps) + " gaps with " + hex + "\n";
}

// The output is held against two independent results: the file objcopy makes, and the image
// computed here from the records. The second also supplies the gap counts, which objcopy does not
// report.
TEST(Mcs2Bin, AgreesWithObjcopyOnGeneratedFiles) {
  if (!haveTool("objcopy")) GTEST_SKIP() << "objcopy not found";
  struct Case {
    const char* name;
    std::vector<Record> records;
    Shape shape;
    // Must name the same byte as fill, which goes to objcopy and into the expected image. A
    // nullptr therefore has to go with 0xFF, the default under test.
    const char* fillWord;  // as given to -fill, or nullptr for the default
    std::uint8_t fill;
  };
  std::vector<Case> cases = {
      {"holes in one page",
       {{0x100, mcs_text::iota(16)}, {0x120, mcs_text::iota(8, 50)}, {0x140, {9}}, {0x200, mcs_text::iota(32, 90)}},
       {},
       nullptr,
       0xFF},
      // Line feeds, carriage returns and a DOS end-of-file mark, which a text stream would change.
      {"bytes a text stream would change", {{0, {0x0A, 0x0D, 0x0A, 0x1A, 0x00, 0x0D}}, {0x10, {0x0A}}}, {}, "00", 0x00},
      {"a high address over several pages",
       {{0x0800FFF0, mcs_text::iota(16, 1)}, {0x08010000, mcs_text::iota(32, 2)}, {0x08020010, mcs_text::iota(16, 3)}},
       {.crlf = true},
       "5a",
       0x5A},
      {"out of order", {{0x300, mcs_text::iota(8, 7)}, {0x100, mcs_text::iota(16, 3)}, {0x200, {1, 2, 3}}}, {}, "0", 0},
      // The later of two records that share addresses wins.
      {"out of order and overlapping",
       {{0x300, mcs_text::iota(8, 7)}, {0x100, mcs_text::iota(16, 3)}, {0x104, {0xAA, 0xBB}}, {0x200, {1, 2, 3}}},
       {.crlf = true, .lowerCase = true, .comments = true, .spread = true},
       "0xFF",
       0xFF},
  };
  std::mt19937 rng(41);
  // Six rounds cover all four pairings of line ends and letter case: crlf is on in rounds 0 and 3,
  // lower case in 1, 3 and 5. Even rounds leave out -fill, odd ones pass "00".
  for (int round = 0; round < 6; ++round)
    cases.push_back({"random", image_files::randomRecords(rng, round % 2 == 0),
                     Shape{.crlf = round % 3 == 0, .lowerCase = round % 2 == 1}, round % 2 == 0 ? nullptr : "00",
                     static_cast<std::uint8_t>(round % 2 == 0 ? 0xFF : 0x00)});
  e2e::TempDir dir;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Case& c = cases[k];
    // The index tells the six cases named "random" apart in a failure message.
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(k));
    dir.write("in.mcs", writeFile(c.records, c.shape));
    const Image image = image_files::imageOf(c.records);
    // The image holds one entry per address, so this sum equals its size only when no address is
    // written twice. In the overlapping case the records carry 29 bytes for 27 addresses.
    std::size_t recordBytes = 0;
    for (const Record& r : c.records) recordBytes += r.bytes.size();
    // The peer reads the same records in the same order, one a line; where
    // records share addresses its gap fill covers some of their bytes, so it
    // gets the image they stand for in ascending records instead.
    dir.write("plain.mcs", image.size() == recordBytes ? writeFile(c.records) : image_files::plainFile(image));
    char fill[8];
    std::snprintf(fill, sizeof fill, "0x%02X", c.fill);
    int status = 0;
    shell(dir, std::string("objcopy -I ihex --gap-fill ") + fill + " -O binary plain.mcs peer.bin", &status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> args = {"-d", "-i", "in.mcs", "-o", "out.bin", "-mcs2bin"};
    if (c.fillWord != nullptr) args.insert(args.end(), {"-fill", c.fillWord});
    const e2e::RunResult run = runPromwork(dir, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.readBytes("out.bin"), dir.readBytes("peer.bin"));
    // Without -base the output starts at the lowest address, so the expectation starts there too
    // and has no leading fill. This needs at least one data byte in the image.
    const Expected expected = expectedImage(image, image.begin()->first, c.fill);
    EXPECT_EQ(dir.readBytes("out.bin"), expected.bytes);
    EXPECT_NE(run.err.find(filledLine(expected, c.fill)), std::string::npos) << run.err;
    // end is the highest address reached so far plus one. A record that starts below it counts as
    // out of order, whether it goes back or merely overlaps earlier data.
    bool ascending = true;
    std::uint64_t end = 0;
    for (const Record& r : c.records) {
      ascending = ascending && r.address >= end;
      end = std::max<std::uint64_t>(end, r.address + r.bytes.size());
    }
    // Checked in both directions: the notice must appear for files that go back and must be absent
    // for ascending ones.
    EXPECT_EQ(run.err.find("records out of address order") != std::string::npos, !ascending) << run.err;
  }
}

TEST(Mcs2Bin, BaseBelowTheDataAgreesWithSrecCat) {
  if (!haveTool("srec_cat")) GTEST_SKIP() << "srec_cat not found";
  e2e::TempDir dir;
  // 0x10010-0x1001F, a hole of 8, 0x10028-0x1002F; written from 0x10000.
  dir.write("in.mcs", writeFile({{0x10010, mcs_text::iota(16, 1)}, {0x10028, mcs_text::iota(8, 0x20)}}));
  for (const char* fill : {"FF", "00"}) {
    SCOPED_TRACE(fill);
    // The end of the fill range is exclusive, so 0x10030 covers the data up to 0x1002F. The offset
    // moves the image down to address 0; otherwise srec_cat's binary file would carry 65536 bytes
    // in front of it.
    shell(dir, std::string("srec_cat in.mcs -intel -fill 0x") + fill +
                   " 0x10000 0x10030 -offset -0x10000 -o peer.bin -binary 2>&1");
    const e2e::RunResult run =
        runPromwork(dir, {"-d", "-i", "in.mcs", "-o", "out.bin", "-mcs2bin", "-base", "0x10000", "-fill", fill});
    ASSERT_EQ(run.status, 0) << run.err;
    // 16 bytes of fill from the base, 16 of data, 8 of fill in the hole and 8 of data make 48.
    EXPECT_EQ(dir.readBytes("out.bin").size(), 0x30u);
    EXPECT_EQ(dir.readBytes("out.bin"), dir.readBytes("peer.bin"));
    const std::string hex = std::string("0x") + fill;
    // Fill from -base and fill in gaps are reported on separate lines, so the 16 bytes at 0x10000
    // do not add to the 8 in the gap at 0x10020.
    EXPECT_NE(promwork_run::console(run).find(
                  "==> MCS file [in.mcs] has data at [0x00010010 -> 0x0001002F]\n"
                  "==> wrote [48] bytes for [0x00010000 -> 0x0001002F] to [out.bin]\n"
                  "==> filled 16 bytes with " +
                  hex + " before the lowest address, from -base [0x00010000]\n==> filled 8 bytes in 1 gaps with " +
                  hex + "\n"),
              std::string::npos)
        << run.err;
  }
}

TEST(Mcs2Bin, RefusalsLeaveTheOutputEmpty) {
  e2e::TempDir dir;
  const Bytes sixteen = mcs_text::iota(16, 1);
  // Data at 0 comes first in each: it is written before the refusal shows.
  dir.write("far.mcs", writeFile({{0, sixteen}, {0x04000000, {1}}}));
  // Covers 0 to 0x100F, an image of 4112 bytes, for the limits just below and exactly at that
  // size.
  dir.write("near.mcs", writeFile({{0, sixteen}, {0x1000, sixteen}}));
  // The lowest address comes in the second record, so the first record alone gives no sign that
  // 0x100 lies below a base of 0x180.
  dir.write("back.mcs", writeFile({{0x200, sixteen}, {0x100, sixteen}}));
  const std::string good = mcs_text::record(0, 0, sixteen);
  // The bytes before the checksum add up to 0x1E, whose two's complement is E2, so the E3 given
  // here is one too high.
  dir.write("badsum.mcs", good + "\n:0400100001020304E3\n:00000001FF\n");
  dir.write("badchar.mcs", good + "\nxyz\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      // The default limit of 64 MiB, one byte over.
      {{"-i", "far.mcs"},
       "MCS file [far.mcs] spans [0x00000000 -> 0x04000000]: its image from [0x00000000] takes 67108865 bytes, over "
       "-maxsize 67108864\n    => to write it, raise the limit: -maxsize 67108865\n"},
      {{"-i", "near.mcs", "-maxsize", "4111"}, "takes 4112 bytes, over -maxsize 4111\n"},
      {{"-i", "near.mcs", "-maxsize", "0"}, "takes 4112 bytes, over -maxsize 0\n"},
      {{"-i", "near.mcs", "-base", "0x1"},
       "MCS file [near.mcs] holds bytes below -base [0x00000001], the first at [0x00000000]\n"},
      // Found below the base only after the records go back.
      {{"-i", "back.mcs", "-base", "0x180"}, "holds bytes below -base [0x00000180], the first at [0x00000100]\n"},
      {{"-i", "badsum.mcs"}, "[Line 2]: Checksum mismatch: Specified [E3] != Computed [E2]"},
      {{"-i", "badchar.mcs"}, "Invalid char [xyz]; may not be an MCS file"},
      {{"-i", "near.mcs", "far.mcs"}, "-mcs2bin needs exactly 1 input file, not [2]"},
      {{"-i", "near.mcs", "-fill", "100"},
       "promwork: invalid fill byte [100]\n    => use one byte in hex: 00 to FF, or 0xNN"},
      {{"-i", "near.mcs", "-fill", "0x"}, "invalid fill byte [0x]"},
      {{"-i", "near.mcs", "-fill"}, "promwork: specify -fill byte (hex, 00 to FF)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-d", "-o", "out.bin", "-mcs2bin"};
    // The case's arguments go last so that a closing -fill really is the end of the command line,
    // with no word after it to be taken as its value.
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Old content makes the final check meaningful: the file can be empty only if the refused run
    // emptied it, even when the refusal comes from an option.
    dir.write("out.bin", "left from before");
    const e2e::RunResult run = runPromwork(dir, args);
    EXPECT_EQ(run.status, 1) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(dir.readBytes("out.bin"), "") << c.message;
  }
  // Raising the limit lets the image through; without the test the bad checksum is taken as read.
  e2e::RunResult run = runPromwork(dir, {"-d", "-i", "near.mcs", "-o", "out.bin", "-mcs2bin", "-maxsize", "0x1010"});
  // 0x1010 is 4112, exactly the image size, so the limit is inclusive, and -maxsize takes hex as
  // well as decimal.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.readBytes("out.bin").size(), 0x1010u);
  run = runPromwork(dir, {"-d", "-i", "badsum.mcs", "-o", "out.bin", "-mcs2bin", "-nochecksumtest"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The record at 0x10 follows the first sixteen bytes without a hole, so its four data bytes come
  // straight after them with no fill.
  EXPECT_EQ(dir.readBytes("out.bin"), mcs_text::asString(sixteen) + "\x01\x02\x03\x04");
  // A file without data writes nothing.
  dir.write("empty.mcs", ":00000001FF\n");
  // Having no data is not an error: the status is 0, yet out.bin, which held 20 bytes from the run
  // before, must end up empty.
  run = runPromwork(dir, {"-d", "-i", "empty.mcs", "-o", "out.bin", "-mcs2bin"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("==> MCS file [empty.mcs] has no data bytes: [out.bin] left empty"), std::string::npos);
  EXPECT_EQ(dir.readBytes("out.bin"), "");
}

// Needs both the files and objcopy, and is skipped rather than failed where either is absent.
TEST(Mcs2Bin, CorpusAgreesWithObjcopy) {
  const std::vector<fs::path> files = corpus::files();
  if (files.empty()) GTEST_SKIP() << "no corpus of real files at " << corpus::directory();
  if (!haveTool("objcopy")) GTEST_SKIP() << "objcopy not found";
  e2e::TempDir dir;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    int status = 0;
    // The quotes keep a path with blanks in one piece for the shell. The fill is spelled out for
    // objcopy, while promwork runs without -fill or -base, so its defaults have to produce the
    // same image.
    shell(dir, "objcopy -I ihex --gap-fill 0xFF -O binary '" + file.string() + "' peer.bin", &status);
    ASSERT_EQ(status, 0);
    const e2e::RunResult run = runPromwork(dir, {"-d", "-i", file.string(), "-o", "out.bin", "-mcs2bin"});
    // A failed run ends the whole test here, since comparing its output would tell nothing; a mere
    // difference in bytes below lets the remaining files go on.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.readBytes("out.bin"), dir.readBytes("peer.bin"));
  }
}

}  // namespace
