// Combining MCS files into one image (-16) and partitioning it over PROMs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "promwork/assemble/combine.h"
#include "promwork_run.h"

namespace {

using mcs_text::asString;
using mcs_text::Bytes;
using mcs_text::record;
using promwork_run::concat;
using promwork_run::logBody;
using promwork_run::pattern;
using promwork_run::runPromworkLogged;
using promwork_run::slice;

// An extended segment address record (type 02) with base 0. The combined image opens with it,
// while overflow files open with a type 04 record for page 0 instead, so overflowText swaps one
// for the other.
const std::string kStartRecord = ":020000020000FC\n";
const std::string kEof = ":00000001FF\n";

// a.mcs: 100 bytes at 0x0000; b.mcs: 50 bytes at 0x1000.
const Bytes kA = pattern(100, 3);
const Bytes kB = pattern(50, 5);

// GoogleTest builds a new fixture object for each test, so each one starts with its own temporary
// directory holding just a.mcs and b.mcs. Output or log files left by one test can't leak into
// another.
struct Combine : ::testing::Test {
  e2e::TempDir dir;
  void SetUp() override {
    dir.write("a.mcs", mcs_text::image(kA));
    // The third argument is the number of data bytes per record. With 16 here against 32 in a.mcs,
    // the expected outputs also show that promwork regroups the input bytes into its own 32-byte
    // records.
    dir.write("b.mcs", mcs_text::image(kB, 0x1000, 16));
  }
  // The offset is only the low 16 bits of the address. The upper part comes from the last page
  // record before the line, so beyond the first page an expected text needs its type 04 record
  // too.
  std::string line(std::uint16_t offset, const Bytes& bytes) { return record(0, offset, bytes) + "\n"; }
  // Reads the output through objcopy instead of promwork's own parser, which checks both the
  // record syntax and the addresses. Addresses between records that the file leaves out come back
  // as zeros, not as 0xFF.
  Bytes readBack(const std::string& name) {
    bool ok = false;
    std::string bytes = e2e::objcopyToBinary(dir / name, ok);
    EXPECT_TRUE(ok) << name;
    return Bytes(bytes.begin(), bytes.end());
  }
};

// The number is padded to at least four digits, so 1 gives 0001 while 12345 stays whole. It goes
// before the last dot of the file name, even a leading one. A dot in a directory part, with either
// slash as separator, starts no extension: dir.old/prom gets its number at the end.
TEST(OverflowFileName, NumberGoesBeforeTheExtension) {
  struct Case {
    const char* name;
    long n;
    const char* expected;
  } cases[] = {
      {"out.mcs", 1, "out_0001.mcs"},
      {"a.b.mcs", 2, "a.b_0002.mcs"},
      {"dir.old/prom", 3, "dir.old/prom_0003"},
      {"dir.old\\prom", 3, "dir.old\\prom_0003"},
      {"out.mcs", 12345, "out_12345.mcs"},
      {"out.", 1, "out_0001."},
      {"prom", 7, "prom_0007"},
      {".mcs", 1, "_0001.mcs"},
  };
  for (const Case& c : cases) EXPECT_EQ(promwork::overflowFileName(c.name, c.n), c.expected) << c.name;
}

TEST_F(Combine, PacksFilesOneAfterTheOther) {
  e2e::RunResult run = runPromworkLogged(dir, {"-16", "-i", "a.mcs", "b.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  // Without -usedataaddr, the address 0x1000 in b.mcs has no effect: its bytes follow directly at
  // 100 = 0x64. The record at 0x60 therefore mixes the last 4 bytes of a with the first 28 of b.
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(concat(kA, kB)));
  // The "max hex byte addr" is one past the last byte, not its address: 150 bytes fill 0x00 to
  // 0x95 and are reported as 0x96.
  EXPECT_EQ(logBody(dir),
            "\nCombining [2] MCS files\n"
            "- [2] MCS files will be combined into a single MCS file [out.mcs]\n"
            "-> adding bytes from MCS file [a.mcs]\n"
            "   => added [               a.mcs] =      100 bytes |        800 bits\n"
            "-> adding bytes from MCS file [b.mcs]\n"
            "   => added [               b.mcs] =       50 bytes |        400 bits\n"
            "\n=> Total bytes written = [150 | 1200 bits]"
            "\n   - to output file [out.mcs]"
            "\n   - max hex byte addr [0x00000096]\n");
  EXPECT_EQ(readBack("out.mcs"), concat(kA, kB));
}

// With -usedataaddr, a file's own addresses count from the end of the data before it, so b's first
// byte lands at 0x64 + 0x1000 = 0x1064. The gap runs from 0x64 to 0x1063. Records that would hold
// nothing but gap, 0x80 to 0x1040, are left out, and those it shares with data are filled with
// 0xFF: 28 bytes after a, 4 before b.
TEST_F(Combine, DataAddressesLeaveOutGapRecords) {
  e2e::RunResult run = runPromworkLogged(dir, {"-16", "-usedataaddr", "-i", "a.mcs", "b.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  const Bytes ff(28, 0xFF);
  EXPECT_EQ(dir.read("out.mcs"), kStartRecord + line(0x00, slice(kA, 0, 32)) + line(0x20, slice(kA, 32, 64)) +
                                     line(0x40, slice(kA, 64, 96)) + line(0x60, concat(slice(kA, 96, 100), ff)) +
                                     line(0x1060, concat(Bytes(4, 0xFF), slice(kB, 0, 28))) +
                                     line(0x1080, slice(kB, 28, 50)) + kEof);
  std::string log = logBody(dir);
  // The gap's range is given in b's own addresses, not in those of the image. Gap bytes count as
  // added even where their records are left out: 4096 + 50 = 4146 for b, and 4246 with the 100 of
  // a.
  EXPECT_NE(log.find("-> adding bytes from MCS file [b.mcs]\n"
                     "   * gap of [4096] bytes at addr range [0x00000000 : 0x00000FFF]\n"
                     "   => added [               b.mcs] =     4146 bytes |      33168 bits\n"
                     "\n=> Total bytes written = [4246 | 33968 bits]"),
            std::string::npos)
      << log;
  // objcopy fills the left-out records with zeros.
  Bytes image = concat(concat(kA, Bytes(28, 0xFF)), Bytes(4096 - 28 - 4, 0x00));
  // The zeros run from 0x80 to 0x105F, which is 4096 - 28 - 4 = 4064 bytes. The 28 and the 4 are
  // the gap bytes that were really written, as 0xFF.
  image = concat(concat(image, Bytes(4, 0xFF)), kB);
  EXPECT_EQ(readBack("out.mcs"), image);
}

TEST_F(Combine, PadFFWritesEveryGapRecord) {
  e2e::RunResult run =
      runPromworkLogged(dir, {"-16", "-usedataaddr", "-padFF", "-i", "a.mcs", "b.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  Bytes image = concat(concat(kA, Bytes(4096, 0xFF)), kB);
  // With the gap written in full, the output is the same as a plain image of 4246 consecutive
  // bytes, with no offset missing.
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(image));
  EXPECT_NE(logBody(dir).find("   * added [4096] 0xFF bytes at addr range [0x00000000 : 0x00000FFF]\n"),
            std::string::npos);
  run = runPromworkLogged(
      dir, {"-16", "-usedataaddr", "-padFF", "-noaddrgapwarning", "-i", "a.mcs", "b.mcs", "-o", "o2.mcs"});
  // -noaddrgapwarning changes only the log: the gap lines, which start with an asterisk,
  // disappear, but the output stays byte for byte the same.
  EXPECT_EQ(dir.read("o2.mcs"), dir.read("out.mcs"));
  EXPECT_EQ(logBody(dir).find("   * "), std::string::npos);
}

// The segment address and the file's own address add up, so b starts at 0x2000 + 0x1000 = 0x3000.
// The way there is logged as two gaps: 0x2000 - 100 = 8092 bytes up to the segment address, then
// 4096 up to the first data. With b's 50 bytes that makes 12238 added.
TEST_F(Combine, SegmentAddressesRelocate) {
  e2e::RunResult run = runPromworkLogged(
      dir, {"-16", "-usedataaddr", "-segaddr", "0", "0x2000", "-i", "a.mcs", "b.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(logBody(dir),
            "\nCombining [2] MCS files\n"
            "- [2] MCS files will be combined into a single MCS file [out.mcs]\n"
            "-> adding bytes from MCS file [a.mcs]; relocating to addr [0x0]\n"
            "   => added [               a.mcs] =      100 bytes |        800 bits\n"
            "-> adding bytes from MCS file [b.mcs]; relocating to addr [0x2000]\n"
            "   * gap of [8092] bytes at addr range [0x00000064 : 0x00001FFF]\n"
            "   * gap of [4096] bytes at addr range [0x00002000 : 0x00002FFF]\n"
            "   => added [               b.mcs] =    12238 bytes |      97904 bits\n"
            "\n=> Total bytes written = [12338 | 98704 bits]"
            "\n   - to output file [out.mcs]"
            "\n   - max hex byte addr [0x00003032]\n");
  // 0x3000 is a multiple of 32, so b starts a record of its own and needs no 0xFF before it. Only
  // the record that a left unfinished is filled, up to 0x80 = 128.
  Bytes image = concat(concat(kA, Bytes(28, 0xFF)), Bytes(0x3000 - 128, 0x00));
  image = concat(image, kB);
  EXPECT_EQ(readBack("out.mcs"), image);
}

// a fills 0x00 to 0x63, so placing b at 0x20 would overwrite it. The run stops there: b gets no
// "added" line and c.mcs isn't opened in the log, although the summary is still printed.
TEST_F(Combine, SegmentAddressBelowPlacedDataFails) {
  dir.write("c.mcs", mcs_text::image(kA));
  e2e::RunResult run = runPromworkLogged(
      dir, {"-16", "-segaddr", "0", "0x20", "0x40", "-i", "a.mcs", "b.mcs", "c.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(logBody(dir),
            "\nCombining [3] MCS files\n"
            "- [3] MCS files will be combined into a single MCS file [out.mcs]\n"
            "-> adding bytes from MCS file [a.mcs]; relocating to addr [0x0]\n"
            "   => added [               a.mcs] =      100 bytes |        800 bits\n"
            "-> adding bytes from MCS file [b.mcs]; relocating to addr [0x20]\n"
            "(!)-> Error: [b.mcs] addr + specified offset [0x20] invalid\n"
            "   => addr+offset will overwrite data from previous file(s)\n"
            "\n=> Total bytes written = [100 | 800 bits]"
            "\n   - to output file [out.mcs]"
            "\n   - max hex byte addr [0x00000064]\n"
            "===> Error while combining MCS files\n");
  // The failed run still leaves a complete file with the data placed before the error, closed by
  // its end record.
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(kA));
}

TEST_F(Combine, DataAddressGoingBackFails) {
  // The first record ends at 0x110, so the second one, at 0x80, would go back into space already
  // passed.
  dir.write("back.mcs", record(0, 0x100, pattern(16)) + "\n" + record(0, 0x80, pattern(16)) + "\n" + kEof);
  e2e::RunResult run = runPromworkLogged(dir, {"-16", "-usedataaddr", "-i", "back.mcs", "a.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 1);
  // Here the error comes in the middle of a file, after some of it was placed, so the "added" line
  // appears and counts 256 gap bytes + 16 data bytes = 272. a.mcs is not reached.
  EXPECT_EQ(logBody(dir),
            "\nCombining [2] MCS files\n"
            "- [2] MCS files will be combined into a single MCS file [out.mcs]\n"
            "-> adding bytes from MCS file [back.mcs]\n"
            "   * gap of [256] bytes at addr range [0x00000000 : 0x000000FF]\n"
            "(!)-> Error: [back.mcs] addr + specified offset [0x0] invalid\n"
            "   => addr+offset will overwrite data from previous file(s)\n"
            "   => added [            back.mcs] =      272 bytes |       2176 bits\n"
            "\n=> Total bytes written = [272 | 2176 bits]"
            "\n   - to output file [out.mcs]"
            "\n   - max hex byte addr [0x00000110]\n"
            "===> Error while combining MCS files\n");
  EXPECT_EQ(dir.read("out.mcs"), kStartRecord + line(0x100, pattern(16)) + kEof);
}

TEST_F(Combine, DataAtNegativeAddressesFails) {
  // 0x80000000 and above count as negative, below every expected address.
  dir.write("high.mcs", record(4, 0, {0x80, 0x00}) + "\n" + record(0, 0, pattern(16)) + "\n" + kEof);
  e2e::RunResult run = runPromworkLogged(dir, {"-16", "-usedataaddr", "-i", "a.mcs", "high.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(logBody(dir).find("(!)-> Error: [high.mcs] addr + specified offset [0x0] invalid\n"), std::string::npos);
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(kA));
}

// Page records are written even for pages the gap skips entirely. Pages 1 and 2 hold no data, yet
// their type 04 records appear before that of page 3, where the data starts at offset 0x64 in the
// record at 0x60.
TEST_F(Combine, GapOverWholePagesKeepsItsPageRecords) {
  dir.write("far.mcs", mcs_text::image(pattern(16), 0x30000));
  e2e::RunResult run = runPromworkLogged(dir, {"-16", "-usedataaddr", "-i", "a.mcs", "far.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  // far's bytes land at 100 + 0x30000 = 0x30064.
  EXPECT_EQ(dir.read("out.mcs"), kStartRecord + line(0x00, slice(kA, 0, 32)) + line(0x20, slice(kA, 32, 64)) +
                                     line(0x40, slice(kA, 64, 96)) +
                                     line(0x60, concat(slice(kA, 96, 100), Bytes(28, 0xFF))) +
                                     ":020000040001F9\n:020000040002F8\n:020000040003F7\n" +
                                     line(0x60, concat(Bytes(4, 0xFF), pattern(16))) + kEof);
}

// One file without -s leaves nothing to combine and nothing to split, so the run ends with status
// 1 before any data reaches the output.
TEST_F(Combine, SingleFileNeedsAPartitionSize) {
  e2e::RunResult run = runPromworkLogged(dir, {"-16", "-i", "a.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(logBody(dir), "\nCombining [1] MCS files\n- no partition size specified for single MCS file [a.mcs]\n");
  EXPECT_EQ(dir.read("out.mcs"), "");
}

// The same file may be given twice. The first copy ends one byte into the record at 0x20, and the
// second fills it with 31 bytes. The 2 bytes left of the 66 make a short last record, whereas a
// record cut off by a gap is filled with 0xFF.
TEST_F(Combine, OddLastRecordIsNotPadded) {
  dir.write("odd.mcs", mcs_text::image(pattern(33)));
  EXPECT_EQ(runPromworkLogged(dir, {"-16", "-i", "odd.mcs", "odd.mcs", "-o", "out.mcs"}).status, 0);
  EXPECT_EQ(dir.read("out.mcs"), kStartRecord + line(0, slice(pattern(33), 0, 32)) +
                                     line(0x20, concat(slice(pattern(33), 32, 33), slice(pattern(33), 0, 31))) +
                                     line(0x40, slice(pattern(33), 31, 33)) + kEof);
}

struct Partition : Combine {
  // 262144 bytes are exactly four 64 KiB pages. PROMs are split at page boundaries, so the tests
  // below cut this data at multiples of 65536.
  const Bytes data = pattern(262144, 7);
  // Expected text of an overflow file: its addresses start again at 0, whatever the position of
  // its bytes in the whole image. Cutting the prefix by length relies on mcs_text::image starting
  // with kStartRecord.
  std::string overflowText(const Bytes& bytes) {
    return ":020000040000FA\n" + mcs_text::image(bytes).substr(kStartRecord.size());
  }
};

// -s takes Kbits: 512 * 1024 = 524288 bits = 65536 bytes, one page. The 98304 bytes are a page and
// a half, so out.mcs gets 65536 and out_0001.mcs the other 32768. Totals and the highest address
// in the log still run over all PROMs: 98304 = 0x18000.
TEST_F(Partition, OverflowAtThePageBoundary) {
  dir.write("p.mcs", mcs_text::image(slice(data, 0, 98304)));
  dir.write("out_0001.mcs", "an old file, replaced without a question");
  e2e::RunResult run = runPromworkLogged(dir, {"-16", "-s", "512", "-i", "p.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.find("Overwrite"), std::string::npos);
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(slice(data, 0, 65536)));
  EXPECT_EQ(dir.read("out_0001.mcs"), overflowText(slice(data, 65536, 98304)));
  EXPECT_EQ(logBody(dir),
            "\nCombining/partitioning [1] MCS files\n"
            "-> adding bytes from MCS file [p.mcs]\n"
            "   => [524288] bit limit reached; overflow to [out_0001.mcs]\n"
            "   => added [               p.mcs] =    98304 bytes |     786432 bits\n"
            "\n=> Total bytes written = [98304 | 786432 bits]"
            "\n   - to output file [out.mcs] and [1] additional output files"
            "\n     = [out_0001.mcs]"
            "\n   - max hex byte addr [0x00018000]\n");
  EXPECT_EQ(readBack("out.mcs"), slice(data, 0, 65536));
  EXPECT_EQ(readBack("out_0001.mcs"), slice(data, 65536, 98304));
  // The console shows the page progress and the overflow line left in place.
  EXPECT_NE(run.err.find("\r   => [524288] bit limit reached; overflow to [out_0001.mcs]"), std::string::npos);
}

// 100 Kbits are 102400 bits, or 12800 bytes, but the limit is only acted on at a page boundary.
// The first file therefore holds a full page of 65536 bytes, while the log still names the limit
// as it was given.
TEST_F(Partition, SizesBelowAPageTakeEffectAtTheNextPage) {
  dir.write("p.mcs", mcs_text::image(slice(data, 0, 98304)));
  EXPECT_EQ(runPromworkLogged(dir, {"-16", "-s", "100", "-i", "p.mcs", "-o", "out.mcs"}).status, 0);
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(slice(data, 0, 65536)));
  EXPECT_NE(logBody(dir).find("   => [102400] bit limit reached; overflow to [out_0001.mcs]\n"), std::string::npos);
}

TEST_F(Partition, SizesAreTakenInTurnAndTheLastOneRepeats) {
  dir.write("p1.mcs", mcs_text::image(slice(data, 0, 100000)));
  // The address 0x5000 has no effect without -usedataaddr, so p2 continues at byte 100000 and the
  // two inputs together make up the whole of data.
  dir.write("p2.mcs", mcs_text::image(slice(data, 100000, 262144), 0x5000));
  // 512 Kbits hold 65536 bytes and 1024 Kbits hold 131072, so the splits fall at 65536, inside p1,
  // and at 196608, inside p2. The third file takes the remaining 65536 bytes. PROM boundaries thus
  // don't depend on where an input ends.
  e2e::RunResult run = runPromworkLogged(dir, {"-16", "-s", "512", "1024", "-i", "p1.mcs", "p2.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(slice(data, 0, 65536)));
  EXPECT_EQ(dir.read("out_0001.mcs"), overflowText(slice(data, 65536, 196608)));
  EXPECT_EQ(dir.read("out_0002.mcs"), overflowText(slice(data, 196608, 262144)));
  std::string log = logBody(dir);
  EXPECT_NE(log.find("   => [524288] bit limit reached; overflow to [out_0001.mcs]\n"
                     "   => added [              p1.mcs] =   100000 bytes |     800000 bits\n"
                     "-> adding bytes from MCS file [p2.mcs]\n"
                     "   => [1048576] bit limit reached; overflow to [out_0002.mcs]\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\n   - to output file [out.mcs] and [2] additional output files"
                     "\n     = [out_0001.mcs] to [out_0002.mcs]"
                     "\n   - max hex byte addr [0x00040000]\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(readBack("out_0001.mcs"), slice(data, 65536, 196608));
  EXPECT_EQ(readBack("out_0002.mcs"), slice(data, 196608, 262144));
}

TEST_F(Partition, GapPagesArePartitionedToo) {
  // a, a gap of two pages, then far's bytes, in PROMs of one page: the
  // middle PROM holds nothing but gap.
  dir.write("far.mcs", mcs_text::image(pattern(16), 0x20000));
  e2e::RunResult run =
      runPromworkLogged(dir, {"-16", "-usedataaddr", "-s", "512", "-i", "a.mcs", "far.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("out.mcs"), kStartRecord + line(0x00, slice(kA, 0, 32)) + line(0x20, slice(kA, 32, 64)) +
                                     line(0x40, slice(kA, 64, 96)) +
                                     line(0x60, concat(slice(kA, 96, 100), Bytes(28, 0xFF))) + kEof);
  // A PROM that covers only gap still gets its file, with a page record and an end record but no
  // data, so the file numbers keep matching the PROM positions.
  EXPECT_EQ(dir.read("out_0001.mcs"), ":020000040000FA\n" + kEof);
  // far's data starts at 100 + 0x20000 = 0x20064 in the image. Offsets restart in each PROM, so in
  // the third one it lies at 0x64, after 4 bytes of 0xFF.
  EXPECT_EQ(dir.read("out_0002.mcs"), ":020000040000FA\n" + line(0x60, concat(Bytes(4, 0xFF), pattern(16))) + kEof);
}

// The overflow name is derived from the output name, so it can hit an input that is still being
// read; opening it for writing would destroy the data not yet copied.
TEST_F(Partition, OverflowFileMustNotReplaceAnInput) {
  const std::string input = mcs_text::image(slice(data, 0, 98304));
  // With "./out.mcs" the overflow file is called "./out_0001.mcs" while the input is given as
  // "out_0001.mcs". It must still be recognised as the same file, which a plain comparison of the
  // names would miss.
  for (const char* output : {"out.mcs", "./out.mcs"}) {
    dir.write("out_0001.mcs", input);
    e2e::RunResult run = runPromworkLogged(dir, {"-16", "-s", "512", "-i", "out_0001.mcs", "-o", output});
    EXPECT_EQ(run.status, 1) << output;
    std::string name = std::string(output) == "out.mcs" ? "out_0001.mcs" : "./out_0001.mcs";
    std::string log = logBody(dir);
    EXPECT_NE(log.find("   => [524288] bit limit reached; overflow to [" + name + "]\n(promwork) Overflow file [" +
                       name + "] is an input file; not replaced\n" + promwork_run::kStopped),
              std::string::npos)
        << log;
    EXPECT_EQ(dir.read("out_0001.mcs"), input) << output;
    // The refusal comes only when the second PROM is due, so the first one is already complete and
    // stays on disk.
    EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(slice(data, 0, 65536))) << output;
  }
}

TEST_F(Partition, OverflowFileMustNotReplaceTheLog) {
  dir.write("p.mcs", mcs_text::image(slice(data, 0, 98304)));
  // Calls the program directly because the log itself has to carry the name of the first overflow
  // file.
  e2e::RunResult run =
      dir.run(e2e::promworkBin(), {"-d", "-l", "out_0001.mcs", "-16", "-s", "512", "-i", "p.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 1);
  const std::string log = e2e::maskDates(dir.read("out_0001.mcs"));
  const std::string end =
      "   => [524288] bit limit reached; overflow to [out_0001.mcs]\n"
      "(promwork) Overflow file [out_0001.mcs] is the log file; not replaced\n" +
      promwork_run::kStopped;
  // Without this check, a log shorter than the expected end would make the unsigned subtraction
  // below wrap around and substr throw, instead of giving a plain failure.
  ASSERT_GE(log.size(), end.size());
  EXPECT_EQ(log.substr(log.size() - end.size()), end);
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(slice(data, 0, 65536)));
}

// 16777216 Kbits are 2^34 bits, or 2^31 bytes, one more than a signed 32-bit count can hold. The
// largest size accepted, 16777215 Kbits, is 1024 bytes less. Each size in the list is checked, not
// just the first.
TEST_F(Combine, PromSizesBeyond32BitsAreRefused) {
  struct Case {
    std::vector<std::string> sizes;  // a negative size can only come first
    // The size as the message shows it, which can differ from the argument: 99999999999 is
    // reported as 2147483647, the largest signed 32-bit value.
    const char* shown;
  } cases[] = {{{"16777216"}, "16777216"}, {{"512", "99999999999"}, "2147483647"}, {{"-16777217", "512"}, "-16777217"}};
  for (const Case& c : cases) {
    // -s comes last so that the sizes of each case can simply be appended to the arguments.
    std::vector<std::string> args = {"-16", "-i", "a.mcs", "b.mcs", "-o", "out.mcs", "-s"};
    args.insert(args.end(), c.sizes.begin(), c.sizes.end());
    e2e::RunResult run = runPromworkLogged(dir, args);
    EXPECT_EQ(run.status, 1) << c.shown;
    std::string log = logBody(dir);
    EXPECT_NE(log.find("(promwork) PROM size [" + std::string(c.shown) +
                       "] Kbits is out of range; sizes up to 16777215 Kbits are supported\n" + promwork_run::kStopped),
              std::string::npos)
        << log;
    EXPECT_EQ(dir.read("out.mcs"), "") << c.shown;
  }
  EXPECT_EQ(runPromworkLogged(dir, {"-16", "-s", "16777215", "-i", "a.mcs", "b.mcs", "-o", "out.mcs"}).status, 0);
  EXPECT_EQ(dir.read("out.mcs"), mcs_text::image(concat(kA, kB)));
}

TEST_F(Combine, ImageEndsAtTheLastSigned32BitAddress) {
  // Relocated so that the last byte lands at 0x7FFFFFFF: accepted.
  dir.write("t31.mcs", mcs_text::image(pattern(31)));
  // 0x7FFFFFE0 + 31 = 0x7FFFFFFF, so the end of the image, one past its last byte, is just the
  // largest signed 32-bit value.
  e2e::RunResult run =
      runPromworkLogged(dir, {"-16", "-segaddr", "0", "0x7FFFFFE0", "-i", "a.mcs", "t31.mcs", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  std::string log = logBody(dir);
  // The bit total is 8 * 2147483647 = 17179869176, which no longer fits in 32 bits, so it needs a
  // wider type than the addresses.
  EXPECT_NE(log.find("\n=> Total bytes written = [2147483647 | 17179869176 bits]"), std::string::npos) << log;
  EXPECT_NE(log.find("   - max hex byte addr [0x7FFFFFFF]\n"), std::string::npos) << log;
  std::string out = dir.read("out.mcs");
  const std::string tail = ":020000047FFF7C\n" + line(0xFFE0, pattern(31)) + kEof;
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);

  // One byte more, by relocation or by the data's own address: refused at
  // the record that passes the end, also where records follow it.
  struct Case {
    std::vector<std::string> args;
    const char* file;
    int line;
  } cases[] = {
      {{"-16", "-segaddr", "0", "0x7FFFFFE0", "-i", "a.mcs", "t48.mcs", "-o", "o.mcs"}, "t48.mcs", 5},
      {{"-16", "-usedataaddr", "-i", "a.mcs", "high.mcs", "-o", "o.mcs"}, "high.mcs", 6},
      {{"-16", "-usedataaddr", "-segaddr", "0", "0x7FFFFF00", "-i", "a.mcs", "low.mcs", "-o", "o.mcs"}, "low.mcs", 2},
  };
  dir.write("t48.mcs", mcs_text::image(pattern(48), 0, 8));            // its fourth record ends at 0x80000000
  dir.write("high.mcs", mcs_text::image(pattern(48), 0x7FFFFF80, 8));  // 100 bytes before it in the image
  dir.write("low.mcs", mcs_text::image(pattern(16), 0x100, 8));
  for (const Case& c : cases) {
    run = runPromworkLogged(dir, c.args);
    EXPECT_EQ(run.status, 1) << c.file;
    log = logBody(dir);
    EXPECT_NE(log.find("Error  : (promwork) [" + std::string(c.file) +
                       "] takes the image past addr [0x7FFFFFFF]; images of 2 GiB or more are not supported\n[" +
                       c.file + ": line " + std::to_string(c.line) + "]"),
              std::string::npos)
        << log;
    // Unlike the overwrite errors above, which still print the totals, this one stops the run
    // before the summary.
    EXPECT_EQ(log.find("Total bytes"), std::string::npos) << c.file;
  }
}

}  // namespace
