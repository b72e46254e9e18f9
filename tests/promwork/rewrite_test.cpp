// Record rewriting: checksums (-7), bit reversal (-8), rotation and the
// pattern search (-9).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/kernels/reference.h"
#include "e2e.h"
#include "mcs_text.h"
#include "promwork/convert/rewrite.h"
#include "promwork_run.h"

namespace {

using promwork_run::kBanner;
using promwork_run::kElapsed;
using promwork_run::kStart;
using promwork_run::kStopped;
using promwork_run::runPromwork;

using e2e::maskDates;
using mcs_text::Bytes;
using mcs_text::lines;
using mcs_text::pseudoRandom;
using mcs_text::record;

// The table gives hand-checked pairs, such as 0x12 (00010010) turning into 0x48 (01001000). The
// loop then covers the whole byte range, so a wrong entry or shift shows up for whichever value it
// hits.
TEST(ByteHelpers, ReverseBits) {
  struct Case {
    std::uint8_t in, out;
  } cases[] = {{0x01, 0x80}, {0x12, 0x48}, {0x0F, 0xF0}, {0xA5, 0xA5}, {0x00, 0x00}, {0xFF, 0xFF}, {0xC1, 0x83}};
  for (const Case& c : cases) EXPECT_EQ(tf::reverseBits(c.in), c.out) << int(c.in);
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    ASSERT_EQ(tf::reverseBits(tf::reverseBits(byte)), byte);
    // Reversing twice would also hold for a function that changes nothing, so the position of each
    // bit is checked too: input bit 0 must come out as bit 7, bit 1 as bit 6, and so on.
    for (int bit = 0; bit < 8; ++bit) ASSERT_EQ((tf::reverseBits(byte) >> (7 - bit)) & 1, (b >> bit) & 1) << b;
  }
}

// Bits pushed out at the top come back at the bottom: 0x81 by 1 is 0x02 with the lost top bit
// added as bit 0, giving 0x03. A turn by 4 swaps the two hex digits, as in 0xA5 to 0x5A.
TEST(ByteHelpers, RotateLeft) {
  struct Case {
    std::uint8_t in;
    int bits;
    std::uint8_t out;
  } cases[] = {{0x81, 1, 0x03}, {0xA5, 1, 0x4B}, {0xA5, 4, 0x5A}, {0x81, 0, 0x81}, {0x01, 7, 0x80}, {0x80, 7, 0x40}};
  for (const Case& c : cases) EXPECT_EQ(tf::rotateLeft(c.in, c.bits), c.out) << int(c.in) << " " << c.bits;
  for (int b = 0; b < 256; ++b)
    for (int n = 0; n < 8; ++n) {
      auto byte = static_cast<std::uint8_t>(b);
      // Turning by the remaining 8 - n positions completes a full circle. The % 8 maps n = 0 to a
      // turn of 0 instead of 8, which keeps the counts tested here within 0 to 7.
      ASSERT_EQ(tf::rotateLeft(tf::rotateLeft(byte, n), (8 - n) % 8), byte);
      // A turn by n followed by a turn by 1 must equal a single turn by n + 1, with 7 + 1 wrapping
      // round to 0.
      ASSERT_EQ(tf::rotateLeft(tf::rotateLeft(byte, n), 1), tf::rotateLeft(byte, (n + 1) % 8));
    }
}

// The whole-record forms, both of them, against the byte forms: every length
// from empty to past two vector steps, at every alignment, each rotation.
// Each run works on an exact-size copy, so a write past the end is caught by
// the sanitizer build.
TEST(ByteHelpers, RecordFormsMatchTheByteForms) {
  // The slices taken below end at byte 15 + 40 = 55 at the furthest, so they stay inside these 80
  // bytes.
  const Bytes source = pseudoRandom(64 + 16, 7);
  for (std::size_t at = 0; at < 16; ++at)
    for (std::size_t n = 0; n <= 40; ++n) {
      const Bytes input(source.begin() + static_cast<long>(at), source.begin() + static_cast<long>(at + n));
      for (int bits = -1; bits < 8; ++bits) {  // -1: the reversal
        // Both record forms work in place, so each gets its own copy. The expected bytes come from
        // the one-byte functions, which the two tests above pin down on their own.
        Bytes fast = input, plain = input, expected = input;
        if (bits < 0) {
          tf::reverseBitsOf(fast.data(), n);
          tf::scalar::reverseBitsOf(plain.data(), n);
          for (auto& b : expected) b = tf::reverseBits(b);
        } else {
          tf::rotateLeftOf(fast.data(), n, bits);
          tf::scalar::rotateLeftOf(plain.data(), n, bits);
          for (auto& b : expected) b = tf::rotateLeft(b, bits);
        }
        // The two forms are compared with the expected bytes separately, so a failure tells which
        // of them is wrong; comparing them with each other would miss an error they share.
        ASSERT_EQ(fast, expected) << "at " << at << " n " << n << " bits " << bits;
        ASSERT_EQ(plain, expected) << "at " << at << " n " << n << " bits " << bits;
      }
    }
}

// The matcher reports "found" at the first bit that ends 0,0,1,0, and after
// the bits 0,0,1,0 from any state it has found the pattern.
TEST(ByteHelpers, PatternMatcherFindsTheFirst0010) {
  // Every bit string of 1 to 12 bits is tried, taking the bits of the value from the lowest up.
  // With length 4, value 4 (binary 0100) feeds 0, 0, 1, 0 and so must end in the found state.
  for (int length = 1; length <= 12; ++length)
    for (unsigned value = 0; value < (1u << length); ++value) {
      std::string bits;
      int state = 0;
      // The loop ends at the first match, so the matcher is not stepped on from the found state.
      // Because the check runs after each bit, a match reported too early fails just like one
      // reported too late.
      for (int i = 0; i < length && state != promwork::kPatternFound; ++i) {
        int bit = (value >> i) & 1;
        bits += static_cast<char>('0' + bit);
        state = promwork::nextPatternState(state, bit);
        // The size test has to come first: with fewer than four bits the unsigned subtraction
        // would wrap to a huge position and compare would throw.
        bool endsWithPattern = bits.size() >= 4 && bits.compare(bits.size() - 4, 4, "0010") == 0;
        ASSERT_EQ(state == promwork::kPatternFound, endsWithPattern) << bits;
      }
    }
  // A start state may already stand for part of the pattern, in which case fewer than four bits
  // can complete it. The guard in the loop then leaves the found state alone for the remaining
  // bits.
  for (int start = 0; start < 4; ++start) {
    int state = start;
    for (int bit : {0, 0, 1, 0})
      if (state != promwork::kPatternFound) state = promwork::nextPatternState(state, bit);
    EXPECT_EQ(state, promwork::kPatternFound) << start;
  }
}

// -7 rewrites every record, repairing wrong checksums unless told not to test them.
TEST(RecalcMcsChecksums, RepairsAndReports) {
  const std::string input = lines(
      {":020000020000FC", record(0, 0, {1, 2, 3}), ":03000300040506EA", ":0000000000", ":00000001FF", ":0100100099FF"});
  // The empty data record and the correct records come through unchanged; only the two bad
  // checksums differ from the input.
  const std::string repaired = lines({":020000020000FC", record(0, 0, {1, 2, 3}), record(0, 3, {4, 5, 6}),
                                      ":0000000000", ":00000001FF", record(0, 0x10, {0x99})});
  const std::string heading = "\nVerifying and recalculating checksum of records in MCS file [x.mcs]";
  // Without the checksum test the output must equal the input, wrong checksums included, and the
  // console shows no mismatch lines.
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string mcs;
    std::string console;
  } cases[] = {
      {"test",
       {},
       repaired,
       heading + "\n[Line 3]: Checksum mismatch: Specified [EA] != Computed [EB]\n" +
           "\n[Line 6]: Checksum mismatch: Specified [FF] != Computed [56]\n"},
      {"no test", {"-nochecksumtest"}, input, heading},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.mcs", input);
    std::vector<std::string> args = {"-7", "-i", "x.mcs", "-o", "y.mcs"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    e2e::RunResult run = runPromwork(dir, args);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(dir.read("y.mcs"), c.mcs) << c.name;
    EXPECT_EQ(maskDates(run.err), kStart + c.console + kElapsed) << c.name;
  }
}

// The input mixes remarks, blank lines, both kinds of line end, lower-case digits, blanks inside
// records, a record spread over several lines and two records on one line. The output must hold
// one upper-case record per line. The checksums given are correct, so only the form changes.
TEST(RecalcMcsChecksums, WritesRecordsInTheirPlainForm) {
  e2e::TempDir dir;
  dir.write("x.mcs",
            "-- a remark\r\n:02000002 0000fc -- the start\r\n\r\n:10000000\n 00010203 04050607\n"
            "08090a0b0c0d0e0f\n78 :00000001ff");
  e2e::RunResult run = runPromwork(dir, {"-7", "-i", "x.mcs", "-o", "y.mcs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("y.mcs"),
            lines({":020000020000FC", ":10000000000102030405060708090A0B0C0D0E0F78", ":00000001FF"}));
}

TEST(ReverseMcsBytes, ReversesDataBytesOnly) {
  e2e::TempDir dir;
  // The type 04 and type 03 records carry bytes that reversal would alter or move, or leave at
  // zero, but they must come out as they went in. In the data record 01 becomes 80 and the
  // checksum follows: 0x01 + 0x80 = 0x81, hence 7F.
  const std::string input = lines({":020000040001F9", ":0100000001FE", ":03000003000000FA", ":00000001FF"});
  dir.write("x.mcs", input);
  e2e::RunResult run = runPromwork(dir, {"-8", "-i", "x.mcs", "-o", "y.mcs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("y.mcs"), lines({":020000040001F9", ":01000000807F", ":03000003000000FA", ":00000001FF"}));
  EXPECT_EQ(maskDates(run.err), kStart + "\nReversing bytes in MCS file [x.mcs]" + kElapsed);
  // Twice gives the input back.
  ASSERT_EQ(runPromwork(dir, {"-8", "-i", "y.mcs", "-o", "z.mcs"}).status, 0);
  // This exact match relies on the input's checksums being correct, since those of data records
  // are computed anew on each pass.
  EXPECT_EQ(dir.read("z.mcs"), input);
}

TEST(ReverseMcsBytes, DataChecksumsAreComputedAnewOthersAsTheReaderLeavesThem) {
  // Both checksums are wrong: the address record needs F9 and the data record, before reversal,
  // FB. The data record gets a new checksum with or without the option, while the address record
  // is repaired only when checksums are tested.
  const std::string input = lines({":020000040001F0", ":020000000102AA"});
  struct Case {
    std::vector<std::string> options;
    std::string mcs;
  } cases[] = {
      {{}, lines({":020000040001F9", record(0, 0, {0x80, 0x40})})},
      {{"-nochecksumtest"}, lines({":020000040001F0", record(0, 0, {0x80, 0x40})})},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.mcs", input);
    std::vector<std::string> args = {"-8", "-i", "x.mcs", "-o", "y.mcs"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(runPromwork(dir, args).status, 0);
    EXPECT_EQ(dir.read("y.mcs"), c.mcs);
  }
}

// Builds the whole console text of a -9 run, with the search result as the one part that varies
// besides the bit count. The search line names the output file because the pattern is looked for
// in the rotated bytes.
std::string rotateConsole(int bits, const std::string& result) {
  return kStart + "\nLeft rotating bytes in MCS file [x.mcs] by [" + std::to_string(bits) + "] bit positions" +
         "\nSearching for \"0010\" (LSB -> MSB) in rotated MCS file [y.mcs]\n" + result + kElapsed;
}

TEST(RotateMcsBytes, RotatesDataBytes) {
  // Rotation by 0 leaves 0x81 as it is, yet the wrong AA still becomes 7E. By 1 the byte is 03
  // with checksum FC, by 4 it is 18 with checksum E7.
  struct Case {
    int bits;
    std::string mcs;
  } cases[] = {
      {1, ":020000020000FC\n:0100000003FC\n:00000001FF\n"},
      {0, ":020000020000FC\n:01000000817E\n:00000001FF\n"},
      {4, ":020000020000FC\n:0100000018E7\n:00000001FF\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    // The data record's checksum is wrong on purpose: it is computed anew.
    dir.write("x.mcs", ":020000020000FC\n:0100000081AA\n:00000001FF\n");
    e2e::RunResult run = runPromwork(dir, {"-9", std::to_string(c.bits), "-i", "x.mcs", "-o", "y.mcs"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("y.mcs"), c.mcs) << c.bits;
  }
}

TEST(RotateMcsBytes, SearchesTheRotatedFileAfterItsFirstEightBytes) {
  Bytes ff8(8, 0xFF);
  // The head is taken by value, so extending it leaves the caller's bytes, such as ff8, unchanged
  // for the next case.
  auto with = [&](Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  // Bits are read lowest first, so 0xF4 starts with 0, 0, 1, 0. The reported byte is the one where
  // the pattern ends: 0x3F at byte 8 ends in 0, 0 and 0xFD at byte 9 starts with 1, 0, which gives
  // [9]. Byte 26 is printed as 1A. A match must lie wholly after the first 64 bits, so the same
  // 3F, FD pair across bytes 7 and 8 is not found.
  struct Case {
    const char* name;
    int bits;
    Bytes bytes;
    std::string result;
  } cases[] = {
      {"ninth byte", 0, with(ff8, {0xF4}), "- Pattern \"0010\" found around byte [8]"},
      {"after rotation", 4, with(ff8, {0x4F}), "- Pattern \"0010\" found around byte [8]"},
      {"spans two bytes", 0, with(ff8, {0x3F, 0xFD, 0xFF}), "- Pattern \"0010\" found around byte [9]"},
      {"reported in hex", 0, with(Bytes(26, 0xFF), {0xF4, 0xF4}), "- Pattern \"0010\" found around byte [1A]"},
      {"only in the first eight bytes", 0, with({0xF4}, ff8), "- Pattern \"0010\" not found"},
      {"starts before bit 64", 0, with(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F}, {0xFD, 0xFF}),
       "- Pattern \"0010\" not found"},
      {"eight bytes", 0, Bytes(8, 0x00), "- Pattern \"0010\" not found"},
      {"no data", 0, {}, "- Pattern \"0010\" not found"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.mcs", mcs_text::image(c.bytes, 0, 3));
    e2e::RunResult run = runPromwork(dir, {"-9", std::to_string(c.bits), "-i", "x.mcs", "-o", "y.mcs"});
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(maskDates(run.err), rotateConsole(c.bits, c.result)) << c.name;
  }
}

TEST(Rewrite, ReaderErrorsStopAndKeepWhatWasWritten) {
  struct Case {
    std::string option;
    std::string heading;
  } cases[] = {
      {"-7", "Verifying and recalculating checksum of records in MCS file [x.mcs]"},
      {"-8", "Reversing bytes in MCS file [x.mcs]"},
      {"-9", "Left rotating bytes in MCS file [x.mcs] by [0] bit positions"},
  };
  // The last input has a complete record before the lone colon, and that record must reach the
  // output before the stop. Its data byte is 00, which reversal and rotation leave alone, so one
  // expected text serves all three options.
  struct Input {
    std::string tail;
    std::string report;
    std::string written;  // the output up to the stop
  } inputs[] = {
      {"Hello\n", "Error  : Invalid char [hello]; may not be an MCS file\n[x.mcs: line 3]:[Hello]\n", ""},
      {":0100000401FA\n", "Error  : Rec type must have 2 data bytes\n[x.mcs: line 2]:[:]\n", ""},
      {":01000000", "Error  : \nUnknown hex value [ ]\n[x.mcs: line 2]:[:]\n", ""},
      {":0100000000FF\n:", "Error  : Invalid input file\n[x.mcs: line 3]:[:]\n", ":0100000000FF\n"},
  };
  for (const Case& c : cases) {
    for (const Input& in : inputs) {
      e2e::TempDir dir;
      dir.write("x.mcs", ":020000020000FC\n" + in.tail);
      std::vector<std::string> args = {c.option, "-i", "x.mcs", "-o", "y.mcs"};
      // The bit count has to follow -9 directly, hence the insertion at position 1. A count of 0
      // matches the [0] in the heading above.
      if (c.option == "-9") args.insert(args.begin() + 1, "0");
      e2e::RunResult run = runPromwork(dir, args);
      EXPECT_EQ(run.status, 1) << c.option << in.tail;
      // A stopped run ends with the stop text in place of the elapsed time, and its exit status is
      // 1.
      EXPECT_EQ(maskDates(run.err), kStart + "\n" + c.heading + in.report + kStopped) << c.option << in.tail;
      EXPECT_EQ(dir.read("y.mcs"), ":020000020000FC\n" + in.written) << c.option << in.tail;
    }
  }
}

// Files written by -7, -8 and -9 read back with a general Intel HEX reader.
TEST(Rewrite, OutputsReadByObjcopy) {
  // At 70000 bytes the data runs past 64 KiB, so the files also need address records for a second
  // page, which the rewrites must keep in place.
  Bytes bytes = pseudoRandom(70000, 777);
  std::string input = mcs_text::image(bytes, 0, 16);
  // Spoil one checksum: -7 repairs it.
  std::size_t line = input.find("\n:10002000") + 1;
  std::size_t end = input.find('\n', line);
  // The last digit of the checksum is replaced by one that surely differs: 0 becomes 1, anything
  // else becomes 0.
  input[end - 1] = input[end - 1] == '0' ? '1' : '0';
  // The expected bytes are made with the one-byte functions from the original data, so the record
  // forms used on whole records are not checked against themselves.
  struct Case {
    std::vector<std::string> args;
    Bytes expected;
  } cases[] = {
      {{"-7"}, bytes},
      {{"-8"},
       [&] {
         Bytes b = bytes;
         for (auto& x : b) x = tf::reverseBits(x);
         return b;
       }()},
      {{"-9", "3"},
       [&] {
         Bytes b = bytes;
         for (auto& x : b) x = tf::rotateLeft(x, 3);
         return b;
       }()},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.mcs", input);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-i", "x.mcs", "-o", "y.mcs"});
    ASSERT_EQ(runPromwork(dir, args).status, 0) << c.args[0];
    bool ok = false;
    // objcopy refuses a file with a bad checksum, so reading the output also shows that the
    // spoiled record was put right, by repair in -7 and by the new data checksums in -8 and -9.
    EXPECT_EQ(e2e::objcopyToBinary(dir / "y.mcs", ok), std::string(c.expected.begin(), c.expected.end())) << c.args[0];
    EXPECT_TRUE(ok) << c.args[0];
  }
}

// A compiler's comment line after the end-of-file record ends the rewrite with
// a warning; the records after the end-of-file record are still rewritten, and
// text before it or a damaged record stays an error.
TEST(RewriteRecords, TextAfterTheEndRecordEndsTheRewrite) {
  const std::string records = lines({":020000020000FC", record(0, 0, {1, 2, 3}), ":00000001FF"});
  const std::string after = record(0, 0x10, {0x99});
  const std::string warning =
      "Warning: Text after the end-of-file record; the rest of the file is not rewritten\n"
      "[x.mcs: line 5]:[;]\n";
  struct Case {
    const char* name;
    std::string input;
    int status;
    std::string output;  // -7's output
    std::string reports;
  } cases[] = {
      {"comment line", records + after + "\r\n;PIC16F877A\r\n" + after + "\n", 0, records + after + "\n", warning},
      {"comment at the end", records + after + "\n;PIC16F877A", 0, records + after + "\n", warning},
      {"text before the end record", ";PIC16F877A\n" + records, 1, "",
       "Error  : Invalid char [;]; may not be an MCS file\n[x.mcs: line 1]:[;]\n" + kStopped},
      {"damaged record after it", records + ":0100100099\n", 1, records,
       "Error  : Invalid input file\n[x.mcs: line 5]:[:]\n" + kStopped},
  };
  const struct {
    const char* mode;
    std::string heading;
  } modes[] = {{"-7", "\nVerifying and recalculating checksum of records in MCS file [x.mcs]"},
               {"-8", "\nReversing bytes in MCS file [x.mcs]"}};
  for (const Case& c : cases) {
    for (const auto& m : modes) {
      e2e::TempDir dir;
      dir.write("x.mcs", c.input);
      e2e::RunResult run = runPromwork(dir, {m.mode, "-i", "x.mcs", "-o", "y.mcs"});
      EXPECT_EQ(run.status, c.status) << c.name << m.mode;
      // The reports of the failing cases already end with the stop text, so the elapsed time is
      // added only for runs that succeed.
      EXPECT_EQ(maskDates(run.err), kStart + m.heading + c.reports + (c.status == 0 ? kElapsed : ""))
          << c.name << m.mode;
      // The output column holds the bytes as -7 leaves them. -8 would reverse them, so for that
      // mode only the status and the console text are compared.
      if (std::string(m.mode) == "-7") {
        EXPECT_EQ(dir.read("y.mcs"), c.output) << c.name;
      }
    }
  }
  // -9 must also end well at such a line. Here the comment follows the end-of-file record
  // directly, and the three bytes before it are still rotated: 1, 2, 3 become 2, 4, 6.
  e2e::TempDir dir;
  dir.write("x.mcs", records + ";PIC16F877A\n");
  e2e::RunResult run = runPromwork(dir, {"-9", "1", "-i", "x.mcs", "-o", "y.mcs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("y.mcs"), lines({":020000020000FC", record(0, 0, {2, 4, 6}), ":00000001FF"}));
}

}  // namespace
