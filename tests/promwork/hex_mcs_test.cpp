// HEX text to MCS (-0), MCS to HEX (-1), the HEX reformatter (-2) and the HEX
// block reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/format.h"
#include "e2e.h"
#include "inprocess.h"
#include "mcs_text.h"
#include "promwork/convert/hex_mcs.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/run.h"
#include "promwork_run.h"

namespace {

using promwork_run::kBanner;
using promwork_run::kElapsed;
using promwork_run::kStart;
using promwork_run::kStopped;
using promwork_run::runPromwork;

using e2e::maskDates;
using mcs_text::asString;
using mcs_text::Bytes;
using mcs_text::hexLines;
using mcs_text::pseudoRandom;
using promwork_run::progress;

// An MCS text without its end record.
std::string withoutEnd(const std::string& mcs) {
  return mcs.substr(0, mcs.size() - std::string(":00000001FF\n").size());
}

// Reads a whole HEX text through readHexBlock in blocks of 4096.
struct BlockReader {
  inproc::Session session{promwork::promworkProfile()};
  tf::ChannelPtr channel;
  explicit BlockReader(const std::string& text) : channel(session.inputChannel(text, "in.hex")) {}

  Bytes readAll(std::vector<std::int32_t>* counts = nullptr) {
    Bytes all;
    promwork::McsRecord block;
    for (;;) {
      block.count = 4096;
      block.data.assign(4096, 0);
      if (promwork::readHexBlock(*channel, block) == 0) break;
      if (counts != nullptr) counts->push_back(block.count);
      all.insert(all.end(), block.data.begin(), block.data.begin() + block.count);
    }
    return all;
  }
};

TEST(ReadHexBlock, BlanksAnywhereAndCaseAcrossReadBuffers) {
  // Well over one 64 KiB read buffer, with blanks of every kind between and
  // inside bytes, so that digits and blanks straddle the buffer ends.
  Bytes bytes = pseudoRandom(70000, 12345);
  const char* digits[] = {"0123456789abcdef", "0123456789ABCDEF"};
  const char* blanks[] = {"", " ", "\r\n", "\t", "", "\n \n", "\v\f", ""};
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text += digits[i % 2][bytes[i] >> 4];
    text += blanks[(i * 7) % 8];
    text += digits[(i / 3) % 2][bytes[i] & 15];
    text += blanks[(i * 3) % 8];
  }
  BlockReader reader(text + "\n\n");
  std::vector<std::int32_t> counts;
  EXPECT_EQ(reader.readAll(&counts), bytes);
  // 17 full blocks, then 368 bytes, then nothing: count is lowered once.
  ASSERT_EQ(counts.size(), 18u);
  EXPECT_EQ(counts[16], 4096);
  EXPECT_EQ(counts[17], 70000 - 17 * 4096);
  EXPECT_EQ(reader.channel->line(), 1);  // the reader keeps no line count
}

// Lines that change length, lines whose last byte is split by a line end,
// and runs of blanks: the reader follows each run of digits to its end,
// whatever the lines before it were.
TEST(ReadHexBlock, LinesOfChangingLength) {
  const Bytes bytes = pseudoRandom(9000, 777);
  const std::size_t lengths[][4] = {{32, 32, 33, 31}, {16, 48, 1, 64}, {5, 5, 200, 0}, {32, 16, 32, 64}};
  const char* ends[] = {"\n", "\r\n", " \n\n", "\t"};
  for (std::size_t pattern = 0; pattern < 4; ++pattern) {
    for (bool split : {false, true}) {
      SCOPED_TRACE(testing::Message() << "pattern " << pattern << (split ? ", last byte split" : ""));
      std::string text;
      std::size_t at = 0;
      for (std::size_t line = 0; at < bytes.size(); ++line) {
        const std::size_t n = std::min(lengths[pattern][line % 4], bytes.size() - at);
        for (std::size_t k = 0; k < n; ++k, ++at) {
          text += "0123456789ABCDEF"[bytes[at] >> 4];
          if (split && k + 1 == n) text += ends[line % 4];
          text += "0123456789abcdef"[bytes[at] & 15];
        }
        text += ends[(line + pattern) % 4];
      }
      BlockReader reader(text);
      EXPECT_EQ(reader.readAll(), bytes);
    }
  }
}

// The block decoder against its reference form: texts of digit lines with
// every kind of break a window can meet, cut at every length, into every
// byte budget around the 16 a window takes.
TEST(DecodeHexText, MatchesItsReferenceForm) {
  const std::string pieces[] = {"9", " ", "\n", "\r\n", "\t \v\f", "g", "\x10", "/", ":", "@", "G", "`", "\xff"};
  const std::string digits = "0123456789abcdefABCDEF";
  std::uint32_t seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    while (text.size() < 200) {
      // Mostly lines of pairs of digits, with the odd stray piece.
      const std::uint32_t pick = next() % 40;
      if (pick < 25) {
        for (std::uint32_t k = 2 * (next() % 40); k > 0; --k) text += digits[next() % digits.size()];
        text += pick % 2 ? "\n" : " ";
      } else {
        text += pieces[pick % std::size(pieces)];
      }
    }
    for (std::size_t size : {text.size(), text.size() - 1, static_cast<std::size_t>(next() % 200)}) {
      const std::vector<char> exact(text.begin(), text.begin() + static_cast<long>(size));
      for (std::size_t wanted : {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17}, std::size_t{100}}) {
        std::vector<std::uint8_t> out(wanted, 0xAA), reference(wanted, 0x55);
        const promwork::HexTextRun run = promwork::decodeHexText(exact.data(), size, out.data(), wanted);
        const promwork::HexTextRun expected =
            promwork::scalar::decodeHexText(exact.data(), size, reference.data(), wanted);
        ASSERT_EQ(run.consumed, expected.consumed) << text.substr(0, size) << " wanted " << wanted;
        ASSERT_EQ(run.bytes, expected.bytes) << text.substr(0, size) << " wanted " << wanted;
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<long>(run.bytes), reference.begin()));
      }
    }
  }
}

TEST(ReadHexBlock, ExactBlockIsFollowedByAnEmptyOne) {
  BlockReader reader(hexLines(pseudoRandom(4096, 12345)));
  std::vector<std::int32_t> counts;
  EXPECT_EQ(reader.readAll(&counts).size(), 4096u);
  EXPECT_EQ(counts, (std::vector<std::int32_t>{4096, 0}));
}

TEST(ReadHexBlock, ErrorsLateInALongText) {
  std::string good = hexLines(pseudoRandom(70001, 12345));
  struct Case {
    std::string text;
    std::string report;
  } cases[] = {
      {good + "0", "Read half a byte\n"},
      {good + "0 \n", "Read half a byte\n"},
      {good + "0g", "\nUnknown hex value [g]\n"},
      {good + "x0", "\nUnknown hex value [x]\n"},
      {good + "-- no comments", "\nUnknown hex value [-]\n"},
  };
  for (const Case& c : cases) {
    BlockReader reader(c.text);
    EXPECT_EQ(reader.session.stopStatus([&] { reader.readAll(); }), 1);
    EXPECT_EQ(maskDates(reader.session.console()), c.report + kStopped) << c.report;
  }
}

// -0 writes 32-byte records from address 0, an extended linear address
// record before every further 64 KiB, and the end record; the console shows
// the pages and the end address.
TEST(ConvHex2Mcs, ByteExactAroundRecordAndPageBoundaries) {
  for (std::size_t size : {0u, 1u, 32u, 33u, 5000u, 65536u, 65537u, 65569u, 131073u}) {
    SCOPED_TRACE(size);
    Bytes bytes = pseudoRandom(size, static_cast<std::uint32_t>(size));
    e2e::TempDir dir;
    dir.write("x.hex", hexLines(bytes));
    e2e::RunResult run = runPromwork(dir, {"-i", "x.hex", "-o", "x.mcs"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::string mcs = dir.read("x.mcs");
    EXPECT_EQ(mcs, mcs_text::image(bytes));

    std::string console = "\nConverting HEX file [x.hex] to MCS format [x.mcs]";
    for (std::size_t page = 0x10000; page + 32 < size; page += 0x10000)
      console += progress(tf::strFormat("Byte addr [%010zX] hex", page));
    if (size > 0) console += progress(tf::strFormat("- max MCS byte addr [0x%08zX]", size));
    EXPECT_EQ(maskDates(run.err), kStart + console + "\n " + kElapsed);

    if (size == 0) continue;  // objcopy refuses a file without data
    bool ok = false;
    EXPECT_EQ(e2e::objcopyToBinary(dir / "x.mcs", ok), asString(bytes));
    EXPECT_TRUE(ok);
  }
}

TEST(ConvHex2Mcs, PageRecordEndsTheFirstPage) {
  using mcs_text::record;
  struct Case {
    std::size_t size;
    std::string tail;  // the file from the last record of the first page on
  } cases[] = {
      {65536, record(0, 0xFFE0, Bytes(32, 0xAB)) + "\n:00000001FF\n"},
      // The last byte alone on the new page: announced before the final record.
      {65537, record(0, 0xFFE0, Bytes(32, 0xAB)) + "\n:020000040001F9\n:01000000AB54\n:00000001FF\n"},
      // A full record on the new page, written when the next byte arrives.
      {65569, record(0, 0xFFE0, Bytes(32, 0xAB)) + "\n:020000040001F9\n" + record(0, 0, Bytes(32, 0xAB)) +
                  "\n:01002000AB34\n:00000001FF\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.hex", hexLines(Bytes(c.size, 0xAB)));
    ASSERT_EQ(runPromwork(dir, {"-i", "x.hex", "-o", "x.mcs"}).status, 0);
    std::string mcs = dir.read("x.mcs");
    ASSERT_GE(mcs.size(), c.tail.size());
    EXPECT_EQ(mcs.substr(mcs.size() - c.tail.size()), c.tail) << c.size;
    EXPECT_EQ(mcs.size(),
              16 + (c.size / 32) * 76 + (c.size % 32 ? 12 + 2 * (c.size % 32) : 0) + (c.size > 65536 ? 16 : 0) + 12)
        << c.size;
  }
}

TEST(ConvHex2Mcs, SmallTexts) {
  struct Case {
    const char* name;
    std::string hex;
    std::string mcs;
  } cases[] = {
      {"empty", "", ":020000020000FC\n:00000001FF\n"},
      {"blanks only", " \r\n\t\n", ":020000020000FC\n:00000001FF\n"},
      {"blanks between digits", "00 11\n2 2", ":020000020000FC\n:03000000001122CA\n:00000001FF\n"},
      {"lower case", "ab\r\ncd", ":020000020000FC\n:02000000ABCD86\n:00000001FF\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.hex", c.hex);
    e2e::RunResult run = runPromwork(dir, {"-i", "x.hex", "-o", "x.mcs"});
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(dir.read("x.mcs"), c.mcs) << c.name;
  }
}

TEST(ConvHex2Mcs, ErrorsStopWithStatusOne) {
  struct Case {
    std::string hex;
    std::string report;
    std::string mcs;  // what was written before the stop
  } cases[] = {
      {"001", "Read half a byte\n", ":020000020000FC\n"},
      {"0G", "\nUnknown hex value [G]\n", ":020000020000FC\n"},
      {"00:", "\nUnknown hex value [:]\n", ":020000020000FC\n"},
      // The first block of 4096 bytes went out before the second failed;
      // its last 32 bytes wait for the next byte.
      {hexLines(Bytes(4096, 0x11)) + "1", "Read half a byte\n", withoutEnd(mcs_text::image(Bytes(4096 - 32, 0x11)))},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.hex", c.hex);
    e2e::RunResult run = runPromwork(dir, {"-i", "x.hex", "-o", "x.mcs"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(maskDates(run.err), kStart + "\nConverting HEX file [x.hex] to MCS format [x.mcs]" + c.report + kStopped);
    EXPECT_EQ(dir.read("x.mcs"), c.mcs);
  }
}

TEST(ConvMcs2Hex, RoundTripsThroughMcs) {
  for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 255u, 256u, 257u, 300u, 4097u, 65569u}) {
    SCOPED_TRACE(size);
    Bytes bytes = pseudoRandom(size, static_cast<std::uint32_t>(size) + 1);
    e2e::TempDir dir;
    dir.write("x.hex", hexLines(bytes));
    ASSERT_EQ(runPromwork(dir, {"-i", "x.hex", "-o", "x.mcs"}).status, 0);
    e2e::RunResult run = runPromwork(dir, {"-1", "-i", "x.mcs", "-o", "y.hex"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("y.hex"), hexLines(bytes));
    EXPECT_EQ(maskDates(run.err), kStart + "\nConverting MCS file [x.mcs] to HEX file [y.hex]" + kElapsed);
  }
}

TEST(ConvMcs2Hex, RecordOrderNotAddresses) {
  using mcs_text::record;
  struct Case {
    const char* name;
    std::string mcs;
    Bytes bytes;
  } cases[] = {
      {"gap between records", record(0, 0, {1, 2}) + "\n" + record(0, 0x100, {3}) + "\n:00000001FF\n", {1, 2, 3}},
      {"descending addresses and pages",
       ":020000040001F9\n" + record(0, 0x20, {9}) + "\n:020000040000FA\n" + record(0, 0, {8}) + "\n",
       {9, 8}},
      {"data after the end record", record(0, 0, {1}) + "\n:00000001FF\n" + record(0, 1, {2}) + "\n", {1}},
      {"other record types",
       ":03000003000000FA\n:0000000000\n" + record(0, 0, {4}) + "\n" + record(7, 0, {5}) + "\n",
       {4}},
      {"no end record", record(0, 0, {6, 7}), {6, 7}},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.mcs", c.mcs);
    e2e::RunResult run = runPromwork(dir, {"-1", "-i", "x.mcs", "-o", "y.hex"});
    EXPECT_EQ(run.status, 0) << c.name << run.err;
    EXPECT_EQ(dir.read("y.hex"), hexLines(c.bytes)) << c.name;
  }
}

TEST(ConvMcs2Hex, ReaderErrorsStopAndKeepWhatWasWritten) {
  Bytes bytes = pseudoRandom(300, 12345);
  struct Case {
    std::string tail;
    std::string report;
  } cases[] = {
      {"Hello\n", "Error  : Invalid char [hello]; may not be an MCS file\n[x.mcs: line 13]:[Hello]\n"},
      {":0100000401FA\n", "Error  : Rec type must have 2 data bytes\n[x.mcs: line 12]:[:]\n"},
      {":0100000", "Error  : Invalid input file\n[x.mcs: line 12]:[:]\n"},
      {":01000000QQ", "Error  : \nUnknown hex value [Q]\n[x.mcs: line 12]:[:]\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    std::string mcs = mcs_text::image(bytes);
    dir.write("x.mcs", withoutEnd(mcs) + c.tail);
    e2e::RunResult run = runPromwork(dir, {"-1", "-i", "x.mcs", "-o", "y.hex"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(maskDates(run.err), kStart + "\nConverting MCS file [x.mcs] to HEX file [y.hex]" + c.report + kStopped);
    // The queue still held the last 256 bytes; the 44 before them were written.
    EXPECT_EQ(dir.read("y.hex"), hexLines(Bytes(bytes.begin(), bytes.begin() + 44)));
  }
}

TEST(ReformatHex, CopiesNonBlankCharactersSixtyFourToALine) {
  std::string digits64;
  for (int i = 0; i < 64; ++i) digits64 += "0123456789abcdef"[i % 16];
  std::string upper64 = digits64;
  for (char& c : upper64) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"empty", "", "\n0"},
      {"blanks only", " \n\t\r\n", "\n0"},
      {"example", "0a1B 2c\n", "\n0A1B2C\n6"},
      {"64 digits", digits64, "\n" + upper64 + "\n64"},
      {"65 digits", digits64 + "\n7", "\n" + upper64 + "\n7\n65"},
      {"any character", "x-- y!", "\nX--Y!\n5"},
      {"odd runs of digits across a line end", "a" + digits64 + "bc d", "\nA" + upper64.substr(0, 63) + "\nFBCD\n68"},
      // A byte 0xFF is a character like any other: the copy goes on.
      {"byte 0xFF",
       "12\xff"
       "34\n56",
       "\n12\xff"
       "3456\n7"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.hex", c.in);
    e2e::RunResult run = runPromwork(dir, {"-2", "-i", "x.hex", "-o", "y.hex"});
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(dir.read("y.hex"), c.out) << c.name;
    EXPECT_EQ(maskDates(run.err), kStart + "\nReformatting HEX file [x.hex] to new file [y.hex]" + kElapsed) << c.name;
  }
}

TEST(ReformatHex, OutputReadBackAsHexTakesTheCountAsDigits) {
  std::string digits64(64, 'a');
  struct Case {
    std::string in;
    int status;
    std::string mcs;
    std::string console;  // the end of the console
  } cases[] = {
      // 64 digits and the count 64: one byte more, 0x64.
      {digits64, 0, mcs_text::image([] {
         Bytes b(32, 0xAA);
         b.push_back(0x64);
         return b;
       }()),
       " " + kElapsed},
      // 65 digits and the count 65: an odd number of digits.
      {digits64 + "a", 1, ":020000020000FC\n", "Read half a byte\n" + kStopped},
      // A 0xFF copied by -2 is rejected as a digit by -0.
      {"12\xff"
       "3",
       1, ":020000020000FC\n", "\nUnknown hex value [\xff]\n" + kStopped},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("x.hex", c.in);
    ASSERT_EQ(runPromwork(dir, {"-2", "-i", "x.hex", "-o", "y.hex"}).status, 0);
    e2e::RunResult run = runPromwork(dir, {"-i", "y.hex", "-o", "y.mcs"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(dir.read("y.mcs"), c.mcs);
    std::string console = maskDates(run.err);
    ASSERT_GE(console.size(), c.console.size());
    EXPECT_EQ(console.substr(console.size() - c.console.size()), c.console);
  }
}

}  // namespace
