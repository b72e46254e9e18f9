// The hexadecimal and character dumps of HEX (-5) and MCS (-6) files.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/format.h"
#include "mcs_text.h"
#include "promwork_run.h"

namespace {

using mcs_text::Bytes;
using promwork_run::console;
using promwork_run::kElapsed;
using promwork_run::kStart;
using promwork_run::kStopped;
using promwork_run::runPromwork;

// Consecutive bytes from 0x41, so that letters(20) is A to T and the character column of an
// expected dump can be checked by eye.
Bytes letters(std::size_t n) { return mcs_text::iota(n, 'A'); }

// The dumps read HEX text in lower case here.
std::string hexText(const Bytes& data) { return mcs_text::hexLines(data, true); }

// Runs -5 on the data as HEX text and -6 on it as an MCS file; both must
// write `body` after their heading.
void expectBothDumps(const Bytes& data, const std::vector<std::string>& range, const std::string& allHeading,
                     const std::string& body) {
  // Both runs share the directory and write the same out.txt. The comparison covers the whole
  // file, so the second run has to start it afresh.
  e2e::TempDir dir;
  dir.write("x.hex", hexText(data));
  dir.write("x.mcs", mcs_text::image(data, 0, 16));
  for (const char* kind : {"HEX", "MCS"}) {
    const std::string name = kind[0] == 'H' ? "x.hex" : "x.mcs";
    std::vector<std::string> args = {"-d", kind[0] == 'H' ? "-5" : "-6", "-i", name, "-o", "out.txt"};
    args.insert(args.end(), range.begin(), range.end());
    e2e::RunResult run = runPromwork(dir, args);
    EXPECT_EQ(run.status, 0) << kind;
    std::string heading = allHeading;
    // Each call finds the first placeholder still left: the kind takes the first, the name the
    // second. A heading with fewer than two makes find return npos, and replace then throws.
    heading.replace(heading.find("%s"), 2, kind);
    heading.replace(heading.find("%s"), 2, name);
    EXPECT_EQ(dir.read("out.txt"), heading + body) << kind;
    // The dump belongs in out.txt alone. The console shows nothing between the start and elapsed
    // texts, even for a range that reaches past the data.
    EXPECT_EQ(console(run), kStart + kElapsed) << kind;
  }
}

const std::string kAll = "Converting all bytes in %s file [%s] to ASCII";

// The heading ends without a newline and the body is compared right behind it. A body with dump
// lines therefore starts with "\n", while one without them starts directly with "==> Processed".
struct DumpCase {
  const char* name;
  Bytes data;
  std::vector<std::string> range;
  std::string heading;  ///< with %s for the file kind and the name
  std::string body;
};

TEST(AsciiDump, Cases) {
  // The doubled percent signs survive this formatting as %s, for expectBothDumps to fill in later.
  // range(5, 3) gives "Converting [5] bytes from addr [3] in %s file [%s] to ASCII".
  auto range = [](long count, long start) {
    return tf::strFormat("Converting [%ld] bytes from addr [%ld] in %%s file [%%s] to ASCII", count, start);
  };
  // A missing byte shows as ".+" among the hex pairs and as "-" in the character column. The last
  // line repeats the count asked for, not the bytes found: 100 from address 3 of 20 letters dumps
  // 17 bytes and still reports 100. A negative start leaves even that line out.
  const DumpCase cases[] = {
      {"TwentyLetters",
       letters(20),
       {},
       kAll,
       "\n[00000000h]: 41424344 45464748 494a4b4c 4d4e4f50 |=> [  ABCD EFGH IJKL MNOP  ]"
       "\n[00000010h]: 51525354 .+.+.+.+ .+.+.+.+ .+.+.+.+ |=> [  QRST ---- ---- ----  ]\n"
       "==> Processed [20] bytes\n"},
      {"RangeInsideOneLine",
       letters(20),
       {"-readrange", "5", "3"},
       range(5, 3),
       "\n[00000003h]: 44454647 48.+.+.+ .+.+.+.+ .+.+.+.+ |=> [  DEFG H--- ---- ----  ]\n"
       "==> Processed [5] bytes\n"},
      {"RangeBeyondTheEndStillReportsItsCount",
       letters(20),
       {"-readrange", "100", "3"},
       range(100, 3),
       "\n[00000003h]: 44454647 48494a4b 4c4d4e4f 50515253 |=> [  DEFG HIJK LMNO PQRS  ]"
       "\n[00000013h]: 54.+.+.+ .+.+.+.+ .+.+.+.+ .+.+.+.+ |=> [  T--- ---- ---- ----  ]\n"
       "==> Processed [100] bytes\n"},
      {"RangeStartBeyondTheEnd", letters(20), {"-readrange", "4", "100"}, range(4, 100), "==> Processed [4] bytes\n"},
      {"LinesOfARangeAreNumberedFromItsStart",
       mcs_text::iota(50, 0x30),
       {"-readrange", "40", "3"},
       range(40, 3),
       "\n[00000003h]: 33343536 3738393a 3b3c3d3e 3f404142 |=> [  3456 789: ;<=> ?@AB  ]"
       "\n[00000013h]: 43444546 4748494a 4b4c4d4e 4f505152 |=> [  CDEF GHIJ KLMN OPQR  ]"
       "\n[00000023h]: 53545556 5758595a .+.+.+.+ .+.+.+.+ |=> [  STUV WXYZ ---- ----  ]\n"
       "==> Processed [40] bytes\n"},
      {"ExactlySixteenBytes",
       letters(16),
       {},
       kAll,
       "\n[00000000h]: 41424344 45464748 494a4b4c 4d4e4f50 |=> [  ABCD EFGH IJKL MNOP  ]\n"
       "==> Processed [16] bytes\n"},
      {"NoBytes", {}, {}, kAll, "==> Processed [0] bytes\n"},
      {"EmptyRange", letters(20), {"-readrange", "0", "3"}, range(0, 3), "==> Processed [0] bytes\n"},
      {"CharacterColumn",
       {0x0A, 0x7F, 0x80, 0x20, 0x7E, 0x41, 0x00, 0xFF, 0x25},
       {},
       kAll,
       "\n[00000000h]: 0a7f8020 7e4100ff 25.+.+.+ .+.+.+.+ |=> [  ...  ~A.. %--- ----  ]\n"
       "==> Processed [9] bytes\n"},
      {"NegativeStartWritesOnlyTheHeading", letters(20), {"-readrange", "5", "-2"}, range(5, -2), ""},
  };
  for (const DumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    expectBothDumps(c.data, c.range, c.heading, c.body);
  }
}

// The dump as laid out line by line, for comparison with large inputs.
std::string referenceDump(const Bytes& data, long count, long start) {
  // State of the layout: b counts the bytes on the current line, column gathers their characters
  // until the line is closed, and j is the address. A start of -1 stands for a dump without a
  // range.
  std::string out;
  char text[64];
  std::string column;
  int b = 0;
  long j = 0;
  for (; j < static_cast<long>(data.size()); ++j) {
    // Skipped bytes still advance j, so addresses count from the start of the data, while b stays
    // 0 and the first line begins exactly at start. A start of 4095 gives a first line labelled
    // 00000FFF.
    if (start != -1 && j < start) continue;
    if (start != -1 && j >= start + count) break;
    // A full line is closed only when another byte arrives. No newline is added here, because the
    // address text of the next line begins with one. After exactly 16 bytes the closing is left to
    // the code behind the loop.
    if (b == 16) {
      out += " |=> [  " + column + "  ]";
      b = 0;
      column.clear();
    }
    if (b == 0) {
      std::snprintf(text, sizeof text, "\n[%08lXh]: ", static_cast<unsigned long>(j));
      out += text;
    } else if (b % 4 == 0) {
      // Reached at b = 4, 8 and 12, which splits both the hex pairs and the characters into groups
      // of four.
      out += ' ';
      column += ' ';
    }
    std::snprintf(text, sizeof text, "%02x", data[static_cast<std::size_t>(j)]);
    out += text;
    // Only 0x20 to 0x7E appear as themselves; 0x7F and everything above it become dots.
    column += data[static_cast<std::size_t>(j)] >= 0x20 && data[static_cast<std::size_t>(j)] < 0x7F
                  ? static_cast<char>(data[static_cast<std::size_t>(j)])
                  : '.';
    ++b;
  }
  // b is 0 here only if no byte was dumped, since a full line is reset only when a byte follows
  // it. An empty range thus gets no padded line.
  if (b > 0) {
    // Padding runs on from the last byte with the same group breaks. With b = 5 it adds eleven
    // ".+" and eleven dashes, with blanks at p = 8 and 12.
    for (int p = b; p < 16; ++p) {
      if (p % 4 == 0) {
        out += ' ';
        column += ' ';
      }
      out += ".+";
      column += '-';
    }
    out += " |=> [  " + column + "  ]\n";
  }
  // Without a range count is -1 and the loop ran to the end, so j is the data size.
  std::snprintf(text, sizeof text, "==> Processed [%ld] bytes\n", count >= 0 ? count : j);
  return out + text;
}

TEST(AsciiDump, LargeInputsInBlocksAndRecords) {
  // The fixed seed gives the same input on each run. 70001 is 4375 lines of 16 bytes and one byte
  // more, so the full dump ends in a padded line.
  std::mt19937 random(5);
  Bytes data(70001);
  for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(random());
  // HEX text with white space of every kind between and inside the pairs.
  const char* blanks[] = {" ", "\n", "\r\n", "\t", "\f\v", "  \n"};
  std::string hex;
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Capitals sit at 10 to 15 and small letters at 16 to 21, so adding 6 changes the case of a
    // letter digit: 12 is C, 18 is c.
    static const char digits[] = "0123456789ABCDEFabcdef";
    // One draw decides the layout of a pair: 0 puts a blank between its digits, 0 to 7 put one
    // after it, and an odd value writes a low digit above 9 in lower case.
    unsigned pick = static_cast<unsigned>(random() % 64);
    hex += digits[data[i] >> 4];
    if (pick == 0) hex += blanks[random() % 6];
    hex += (data[i] & 15) >= 10 && pick % 2 ? digits[(data[i] & 15) + 6] : digits[data[i] & 15];
    if (pick < 8) hex += blanks[pick % 6];
  }
  e2e::TempDir dir;
  dir.write("x.hex", hex);
  dir.write("x.mcs", mcs_text::image(data, 0, 13));
  // The second range starts 6 bytes before 65536 and asks for more than the 4471 bytes left. The
  // third starts on the last byte of the first 4096 and ends with byte 8191, the last of the
  // second 4096.
  const struct {
    std::vector<std::string> range;
    long count, start;
    std::string heading;
  } cases[] = {{{}, -1, -1, "Converting all bytes in %s file [%s] to ASCII"},
               {{"-readrange", "5000", "65530"},
                5000,
                65530,
                "Converting [5000] bytes from addr [65530] in %s file [%s] to ASCII"},
               {{"-readrange", "4097", "4095"},
                4097,
                4095,
                "Converting [4097] bytes from addr [4095] in %s file [%s] to ASCII"}};
  for (const auto& c : cases) {
    for (const char* kind : {"HEX", "MCS"}) {
      const std::string name = kind[0] == 'H' ? "x.hex" : "x.mcs";
      std::vector<std::string> args = {"-d", kind[0] == 'H' ? "-5" : "-6", "-i", name, "-o", "out.txt"};
      args.insert(args.end(), c.range.begin(), c.range.end());
      EXPECT_EQ(runPromwork(dir, args).status, 0);
      std::string heading = c.heading;
      heading.replace(heading.find("%s"), 2, kind);
      heading.replace(heading.find("%s"), 2, name);
      // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both dumps, thousands of
      // lines each, on a mismatch.
      EXPECT_TRUE(dir.read("out.txt") == heading + referenceDump(data, c.count, c.start)) << kind << " " << c.count;
    }
  }
}

TEST(AsciiDump, InputErrorsKeepWhatWasWritten) {
  // A HEX error in the second block of 4096 bytes: the first block is
  // dumped, its last line still waiting for the byte that closes it.
  std::string first = hexText(mcs_text::iota(4096, 0x41));
  // Only the end of the output is compared. A tail that stops after the hex pairs shows that the
  // unfinished line gets neither padding nor a character column, nor is a "Processed" line written
  // after an error.
  const struct {
    std::string option;
    std::string text;
    std::string outputTail;
    std::string report;
  } cases[] = {
      {"-5", "414", "to ASCII", "Read half a byte\n"},
      {"-5", "41 4G", "to ASCII", "\nUnknown hex value [G]\n"},
      {"-5", first + "4142zz", "\n[00000FF0h]: 31323334 35363738 393a3b3c 3d3e3f40", "\nUnknown hex value [z]\n"},
      {"-6", mcs_text::record(0, 0, letters(20)) + "\n:0100000041G\n", "\n[00000010h]: 51525354",
       "Error  : Invalid input file\n[x.in: line 2]:[:]\n"},
  };
  for (const auto& c : cases) {
    e2e::TempDir dir;
    dir.write("x.in", c.text);
    e2e::RunResult run = runPromwork(dir, {c.option, "-i", "x.in", "-o", "out.txt"});
    EXPECT_EQ(run.status, 1) << c.text.substr(0, 20);
    std::string out = dir.read("out.txt");
    // The min keeps the subtraction from wrapping below zero when the output is shorter than the
    // expected tail. The check then fails normally instead of substr throwing.
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), c.outputTail.size())), c.outputTail) << c.text.substr(0, 20);
    EXPECT_EQ(console(run), kStart + c.report + kStopped) << c.text.substr(0, 20);
  }
}

TEST(AsciiDump, RangesBeyondTheIndexRangeAreRefused) {
  // The first two sums are one past 2147483647, the third is below -2147483648. A start too large
  // for 32 bits is reported as 2147483647, so 99999999999 still fails through its sum with 1.
  const struct {
    std::string count, start;
    std::string report;
  } cases[] = {
      {"2147483647", "1", "(promwork) -readrange X Y: X [2147483647] + Y [1] is out of the 32-bit range\n"},
      {"1", "99999999999", "(promwork) -readrange X Y: X [1] + Y [2147483647] is out of the 32-bit range\n"},
      {"-2147483648", "-2", "(promwork) -readrange X Y: X [-2147483648] + Y [-2] is out of the 32-bit range\n"},
  };
  for (const char* option : {"-5", "-6"}) {
    for (const auto& c : cases) {
      e2e::TempDir dir;
      // An empty input is enough, as the range is refused from the arguments alone, before even
      // the heading is written.
      dir.write("x.in", "");
      e2e::RunResult run = runPromwork(dir, {option, "-readrange", c.count, c.start, "-i", "x.in", "-o", "out.txt"});
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(console(run), kStart + c.report + kStopped);
      EXPECT_EQ(dir.read("out.txt"), "");
    }
  }
  // The largest range that fits.
  expectBothDumps(letters(1), {"-readrange", "2147483646", "1"},
                  "Converting [2147483646] bytes from addr [1] in %s file [%s] to ASCII",
                  "==> Processed [2147483646] bytes\n");
}

}  // namespace
