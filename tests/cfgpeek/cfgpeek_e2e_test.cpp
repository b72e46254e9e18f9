// cfgpeek run as the real binary: the three output forms, the console and
// the log, the command line and its errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "e2e.h"
#include "mcs_text.h"

namespace {

using e2e::bytes;
using e2e::kErase;
using e2e::maskDates;
using mcs_text::asString;
using mcs_text::iota;

// Runs the cfgpeek binary in temporary directories and compares its files, console text and exit
// status with expected texts. The dump, HEX and COE forms are checked twice: against simple
// reference functions over many sizes, and against written-out literals that pin the layout
// itself. The remaining tests cover the console and log, the error reports, the help screen and
// the overwrite question. Text with time stamps goes through maskDates before it is compared with
// the constants below. Outputs that are written again in the same directory need -d, since the
// tool otherwise asks before it overwrites.
const std::string kBanner = "cfgpeek(tm) Version 1.01 - (c) the cfgpeek developers\nTolvan Bitstream Read Utility\n";
const std::string kStart = "\nStart  : <DATE>\n";
const std::string kStop = "\nStop   : <DATE>\n";
// Kept apart from kStop because a run that fails before its start stamp prints the stop stamp
// without this line.
const std::string kElapsed = "      Elapsed Time (HH:MM:SS)\n";

// The input text serves the overwrite test, which passes the answers to the question through it.
e2e::RunResult cfgpeek(const e2e::TempDir& dir, const std::vector<std::string>& args, const std::string& input = "") {
  return dir.run(e2e::cfgpeekBin(), args, input);
}

// Plain byte-by-byte transcriptions of the three forms, for comparison.
char shown(unsigned char b) { return b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : '.'; }

// Builds each row as a newline, the offset in ten columns, a marker, sixteen " XX" cells and the
// character column, with one more space before the ninth cell and the ninth character. The text
// ends without a newline.
std::string referenceDump(const std::string& data) {
  std::string out;
  char buf[32];
  unsigned char line[16] = {};
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::size_t c = i % 16;
    if (c == 0) {
      // The character column of a row is written only when the next row starts, while line still
      // holds the sixteen bytes of the row before.
      if (i > 0) {
        out += ' ';
        for (int j = 0; j < 16; ++j) {
          if (j == 8) out += ' ';
          out += shown(line[j]);
        }
      }
      // '#' marks offsets that are multiples of 512, '.' the other rows.
      std::snprintf(buf, sizeof buf, "\n%10ld%c", static_cast<long>(i), i % 512 == 0 ? '#' : '.');
      out += buf;
    }
    line[c] = static_cast<unsigned char>(data[i]);
    if (c == 8) out += ' ';
    std::snprintf(buf, sizeof buf, " %02X", line[c]);
    out += buf;
  }
  // Column of the last byte, or -1 for empty data. Then all sixteen cells are padded and no offset
  // is written, which leaves 16 * 3 + 1 + 1 = 50 spaces.
  long last = data.empty() ? -1 : static_cast<long>((data.size() - 1) % 16);
  // Fills the missing cells so that the characters of a short row stay in their column. With four
  // bytes in the row this adds 12 * 3 spaces and the gap, and the separator after it makes 38. A
  // full row skips the loop.
  for (long c = last + 1; c < 16; ++c) {
    if (c == 8) out += ' ';
    out += "   ";
  }
  out += ' ';
  for (long c = 0; c <= last; ++c) {
    if (c == 8) out += ' ';
    out += shown(line[c]);
  }
  return out;
}

std::string referenceHex(const std::string& data) {
  std::string out;
  char buf[8];
  for (std::size_t i = 0; i < data.size(); ++i) {
    // The newline goes before bytes 32, 64 and so on, so data that fills its last line exactly
    // gets no empty line after it.
    if (i > 0 && i % 32 == 0) out += '\n';
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(data[i]));
    out += buf;
  }
  return out;
}

// Ends right after "= " without a newline; referenceCoe adds one only when there is a first word,
// so empty data gives "= ;" on one line.
std::string coeHeader(const std::string& output, const std::string& input) {
  return "; Memory initialization file [" + output + "]\n; - generated from [" + input +
         "]\nmemory_initialization_radix = 16;\nmemory_initialization_vector = ";
}

// Joins each two bytes into one word, first byte high, with eight words to a line. The comma that
// separates two words stays at the end of the old line, before the newline.
std::string referenceCoe(const std::string& data, const std::string& output, const std::string& input) {
  std::string out = coeHeader(output, input);
  char buf[8];
  unsigned word = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(data[i]);
    if (i % 2 == 0) {
      if (i > 0) out += ',';
      if (i % 16 == 0) out += '\n';
      word = b * 256u;
    } else {
      std::snprintf(buf, sizeof buf, "%04X", word | b);
      out += buf;
    }
  }
  // An odd last byte becomes the high half of a word whose low half is zero: 01 02 03 gives
  // 0102,0300.
  if (data.size() % 2 == 1) {
    std::snprintf(buf, sizeof buf, "%04X", word);
    out += buf;
  }
  return out + ";\n";
}

// The C++ standard fixes the sequence of mt19937 for a given seed, so a failing size can be
// repeated with the same bytes on any platform.
std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Runs all three forms over the same random data, seeded with its size, and prints that size when
// a comparison fails.
TEST(Forms, AllSizesMatchTheByteByByteForms) {
  // Sizes around the line widths, the 512-byte marker and the reading blocks;
  // the last one takes the offsets to six digits.
  const std::size_t sizes[] = {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 511, 512, 513, 4111, 65553, 100017};
  e2e::TempDir dir;
  for (std::size_t size : sizes) {
    std::string data = randomBytes(size, static_cast<unsigned>(size));
    dir.write("in.bit", data);
    e2e::RunResult run = cfgpeek(dir, {"-d", "-i", "in.bit", "-o", "dump.txt"});
    ASSERT_EQ(run.status, 0) << size;
    EXPECT_EQ(dir.read("dump.txt"), referenceDump(data)) << size;
    run = cfgpeek(dir, {"-d", "-hex", "-i", "in.bit", "-o", "x.hex"});
    ASSERT_EQ(run.status, 0) << size;
    EXPECT_EQ(dir.read("x.hex"), referenceHex(data)) << size;
    run = cfgpeek(dir, {"-d", "-coe", "-i", "in.bit", "-o", "x.coe"});
    ASSERT_EQ(run.status, 0) << size;
    EXPECT_EQ(dir.read("x.coe"), referenceCoe(data, "x.coe", "in.bit")) << size;
    EXPECT_EQ(run.out + run.err, "") << size;
  }
}

// One input with its expected output. The name becomes part of the test's name, so it must be
// unique in the list and hold only characters GoogleTest allows there.
struct FormCase {
  const char* name;
  std::string data;
  std::vector<std::string> options;
  std::string expected;
};

// GoogleTest finds this by the type of its argument and prints the name instead of the bytes of
// the struct.
void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }

class Literal : public ::testing::TestWithParam<FormCase> {};

// The form option is placed after the file names here, so these cases also show that options are
// taken in that position.
TEST_P(Literal, Output) {
  const FormCase& c = GetParam();
  e2e::TempDir dir;
  dir.write("a.bin", c.data);
  std::vector<std::string> args = {"-d", "-i", "a.bin", "-o", "o.txt"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  e2e::RunResult run = cfgpeek(dir, args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("o.txt"), c.expected);
}

// The expected bodies are written out rather than computed; only the COE header is shared with the
// reference functions. The space counts follow from three columns per missing cell plus the
// separator: eight bytes leave 8 * 3 + 1 + 1 = 26, nine leave 7 * 3 + 1 = 22 because the middle
// gap is already written. The character case has both ends of the printable range, 0x20 and 0x7E,
// next to 0x7F and 0x80, which show as dots.
INSTANTIATE_TEST_SUITE_P(
    Cfgpeek, Literal,
    ::testing::Values(
        FormCase{"DumpTwentyLetters",
                 "ABCDEFGHIJKLMNOPQRST",
                 {},
                 "\n         0# 41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50 ABCDEFGH IJKLMNOP"
                 "\n        16. 51 52 53 54" +
                     std::string(38, ' ') + "QRST"},
        FormCase{"DumpCharacterColumn",
                 bytes({0x00, 0x7F, 0x20, 0x7E, 0x80, 0xFF, 0x09, 0x41}),
                 {},
                 "\n         0# 00 7F 20 7E 80 FF 09 41" + std::string(26, ' ') + ".. ~...A"},
        FormCase{"DumpNineBytesSplitTheColumn",
                 "ABCDEFGHI",
                 {},
                 "\n         0# 41 42 43 44 45 46 47 48  49" + std::string(22, ' ') + "ABCDEFGH I"},
        FormCase{"DumpEmpty", "", {}, std::string(50, ' ')},
        FormCase{"HexTwentyLetters", "ABCDEFGHIJKLMNOPQRST", {"-hex"}, "4142434445464748494A4B4C4D4E4F5051525354"},
        FormCase{"HexEmpty", "", {"-hex"}, ""},
        FormCase{"CoeFortyBytes",
                 asString(iota(40)),
                 {"-coe"},
                 coeHeader("o.txt", "a.bin") + "\n0001,0203,0405,0607,0809,0A0B,0C0D,0E0F,"
                                               "\n1011,1213,1415,1617,1819,1A1B,1C1D,1E1F,"
                                               "\n2021,2223,2425,2627;\n"},
        FormCase{"CoeOddLastByte", bytes({1, 2, 3}), {"-coe"}, coeHeader("o.txt", "a.bin") + "\n0102,0300;\n"},
        FormCase{"CoeEmpty", "", {"-coe"}, coeHeader("o.txt", "a.bin") + ";\n"}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// 64 bytes fill two lines exactly and end without a newline; the 65th, 0x40, starts a third line.
TEST(Forms, HexLinesHoldThirtyTwoBytes) {
  const std::string line1 = "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F";
  const std::string line2 = "202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C3D3E3F";
  e2e::TempDir dir;
  dir.write("a.bin", asString(iota(64)));
  ASSERT_EQ(cfgpeek(dir, {"-hex", "-i", "a.bin", "-o", "a.hex"}).status, 0);
  EXPECT_EQ(dir.read("a.hex"), line1 + "\n" + line2);
  dir.write("b.bin", asString(iota(65)));
  ASSERT_EQ(cfgpeek(dir, {"-hex", "-i", "b.bin", "-o", "b.hex"}).status, 0);
  EXPECT_EQ(dir.read("b.hex"), line1 + "\n" + line2 + "\n40");
}

// The data is all 'z', so a '#' in the dump can only be a marker, and the ten characters before it
// are the offset. The 1040 bytes reach just past the third marker, at 1024.
TEST(Forms, MarkerEveryFiveHundredTwelveBytes) {
  e2e::TempDir dir;
  dir.write("a.bin", std::string(1040, 'z'));
  ASSERT_EQ(cfgpeek(dir, {"-i", "a.bin", "-o", "o.txt"}).status, 0);
  std::string dump = dir.read("o.txt");
  std::vector<std::string> marked;
  for (std::size_t p = dump.find('#'); p != std::string::npos; p = dump.find('#', p + 1))
    marked.push_back(dump.substr(p - 10, 10));
  EXPECT_EQ(marked, (std::vector<std::string>{"         0", "       512", "      1024"}));
  EXPECT_NE(dump.find("\n       496. 7A"), std::string::npos);
}

// Option words match in any case, and -coe wins over -hex whichever of the two comes first.
TEST(Forms, OptionChoosesTheForm) {
  struct Case {
    std::vector<std::string> options;
    char form;  // d dump, h hex, c coe
  } cases[] = {{{}, 'd'},       {{"-hex"}, 'h'},         {{"-HEX"}, 'h'},
               {{"-coe"}, 'c'}, {{"-hex", "-coe"}, 'c'}, {{"-Coe", "-hex"}, 'c'}};
  e2e::TempDir dir;
  std::string data = asString(iota(50));
  dir.write("a.bin", data);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-d", "-i", "a.bin", "-o", "o.txt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(cfgpeek(dir, args).status, 0);
    std::string expected = c.form == 'd'   ? referenceDump(data)
                           : c.form == 'h' ? referenceHex(data)
                                           : referenceCoe(data, "o.txt", "a.bin");
    EXPECT_EQ(dir.read("o.txt"), expected) << c.options.size() << c.form;
  }
}

// The output and the log end their lines as -crlf or -lf choose (the last
// one given wins; the log is named before the word), else as the platform's
// text does; every form is the same text otherwise.
TEST(Forms, LinesEndAsChosen) {
  struct Case {
    std::vector<std::string> words;
    bool crlf;
  } cases[] = {{{}, e2e::textLinesEndInCrLf()}, {{"-CRLF"}, true}, {{"-lf"}, false}, {{"-lf", "-crlf"}, true}};
  e2e::TempDir dir;
  const std::string data = randomBytes(1000, 5);
  dir.write("a.bin", data);
  const std::pair<const char*, std::string> forms[] = {
      {"", referenceDump(data)}, {"-hex", referenceHex(data)}, {"-coe", referenceCoe(data, "o.txt", "a.bin")}};
  for (const Case& c : cases) {
    for (const auto& [form, text] : forms) {
      std::vector<std::string> args = {"-d", "-l", "run.log"};
      args.insert(args.end(), c.words.begin(), c.words.end());
      // The dump has no option word of its own; passing its empty string would hand the tool an
      // additional argument.
      if (*form != '\0') args.push_back(form);
      args.insert(args.end(), {"-i", "a.bin", "-o", "o.txt"});
      ASSERT_EQ(cfgpeek(dir, args).status, 0);
      // The reference texts end their lines with LF, so they are converted for the CR LF cases
      // before the comparison with the file's raw bytes.
      EXPECT_EQ(dir.readBytes("o.txt"), c.crlf ? e2e::withCrLf(text) : text) << form << c.words.size();
      const std::string log = dir.readBytes("run.log");
      EXPECT_TRUE(e2e::linesEndIn(log, c.crlf)) << form << c.words.size();
      EXPECT_NE(log.find("Total Byte Count [      1000] in [a.bin]"), std::string::npos) << log;
    }
  }
}

// The count of 5 in the log is the length of "first", so the second file adds neither output nor
// bytes to the total.
TEST(Forms, OnlyTheFirstInputIsConverted) {
  e2e::TempDir dir;
  dir.write("a.bin", "first");
  dir.write("b.bin", "second");
  e2e::RunResult run = cfgpeek(dir, {"-d", "-hex", "-l", "run.log", "-i", "a.bin", "b.bin", "-o", "o.hex"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("o.hex"), referenceHex("first"));
  EXPECT_NE(dir.read("run.log").find("Total Byte Count [         5] in [a.bin]\n"), std::string::npos);
}

TEST(Console, SilentByDefault) {
  e2e::TempDir dir;
  dir.write("a.bin", "ABCDEFGHIJKLMNOPQRST");
  e2e::RunResult run = cfgpeek(dir, {"-i", "a.bin", "-o", "o.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
}

// An odd -xopt number turns the console on. The erase sequence and the progress line appear there
// only; the log gets the total without them. Standard output stays empty because this run has no
// error to report.
TEST(Console, OddXoptShowsTheRunAndTheLogGetsAllButProgress) {
  e2e::TempDir dir;
  dir.write("a.bin", "ABCDEFGHIJKLMNOPQRST");
  e2e::RunResult run = cfgpeek(dir, {"-xopt", "1", "-l", "run.log", "-i", "a.bin", "-o", "o.txt"});
  EXPECT_EQ(run.status, 0);
  const std::string total = "Total Byte Count [        20] in [a.bin]\n";
  EXPECT_EQ(maskDates(run.err),
            kBanner + kStart + kErase + "Processed [         0] bytes" + kErase + total + kStop + kElapsed);
  EXPECT_EQ(maskDates(dir.read("run.log")), kBanner + kStart + total + kStop + kElapsed);
  EXPECT_EQ(run.out, "");
}

TEST(Console, EvenXoptStaysSilent) {
  e2e::TempDir dir;
  dir.write("a.bin", "x");
  EXPECT_EQ(cfgpeek(dir, {"-xopt", "2", "-i", "a.bin", "-o", "o.txt"}).err, "");
}

// The progress line comes at byte 0 and again at 50000, but not at 100000, where the data ends and
// the total follows. With -coe there is no progress line, yet the erase sequence before the total
// remains.
TEST(Console, ProgressEveryFiftyThousandBytesExceptForCoe) {
  e2e::TempDir dir;
  dir.write("big.bin", randomBytes(100000, 7));
  const std::string progress = kErase + "Processed [         0] bytes" + kErase + "Processed [     50000] bytes" +
                               kErase + "Total Byte Count [    100000] in [big.bin]\n";
  for (const char* form : {"", "-hex"}) {  // the dump and HEX text
    std::vector<std::string> args = {"-d", "-xopt", "1", "-i", "big.bin", "-o", "o.txt"};
    if (*form != '\0') args.push_back(form);
    e2e::RunResult run = cfgpeek(dir, args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(maskDates(run.err), kBanner + kStart + progress + kStop + kElapsed) << form;
  }
  e2e::RunResult run = cfgpeek(dir, {"-d", "-xopt", "1", "-coe", "-i", "big.bin", "-o", "o.txt"});
  EXPECT_EQ(maskDates(run.err),
            kBanner + kStart + kErase + "Total Byte Count [    100000] in [big.bin]\n" + kStop + kElapsed);
}

// One command line with all it must leave behind. A log of "-" means that run.log is not read at
// all.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string out;                  // standard output: the reports
  std::string err;                  // console, dates masked
  std::string log;                  // run.log, dates masked ("-" when no log was asked for)
  const char* linuxOnly = nullptr;  // why the Windows tools are not asked, if they are not
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class Errors : public ::testing::TestWithParam<ErrorCase> {};

// Every case finds the file a.bin and the directory folder; none.bin is never created, so naming
// it gives the open error. Cases marked linuxOnly are skipped where text lines end in CR LF.
TEST_P(Errors, ReportsAndStatus) {
  const ErrorCase& c = GetParam();
  if (c.linuxOnly != nullptr && e2e::textLinesEndInCrLf()) GTEST_SKIP() << c.linuxOnly;
  e2e::TempDir dir;
  dir.write("a.bin", "abc");
  std::filesystem::create_directory(dir / "folder");
  e2e::RunResult run = cfgpeek(dir, c.args);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(maskDates(run.err), c.err);
  if (c.log != "-") {
    EXPECT_EQ(maskDates(dir.read("run.log")), c.log);
  }
}

// The same text is expected on the console and, when a log was named, in the log. It appears
// although the console is silent by default.
const std::string kUsage = kBanner +
                           "=> Missing input and/or output file\n"
                           "Usage: cfgpeek [options] -i <input file> -o <output file>\n"
                           "Options:\n"
                           "  -hex = convert binary/BIT to HEX format\n"
                           "  -coe = convert binary/BIT to Tolvan COE 16-bit wide format\n"
                           "  -info = report on binary/BIT: header, sync word, width pattern, bit order\n"
                           "  -json = write the -info report as JSON (implies -info)\n"
                           "  -crlf = end the lines of the output and the log with CR LF\n"
                           "  -lf = end them with LF only (default: as the system's text files)\n";

// The moment of the failure decides which stamps appear. A missing input stops the run before the
// banner, so the log holds only the report and the stop stamp. The folder can be opened and fails
// at the first read, after the start, so banner, start and elapsed lines are all there. Reports go
// to standard output even with a silent console, while unknown options and the usage screen go to
// the console. The name clash is reported from the side of whichever file was named second.
INSTANTIATE_TEST_SUITE_P(
    Cfgpeek, Errors,
    ::testing::Values(
        ErrorCase{"InputCannotBeOpened",
                  {"-d", "-l", "run.log", "-i", "none.bin", "-o", "o.txt"},
                  1,
                  "\nError  : (cfgpeek) cannot open [none.bin]",
                  "",
                  "\nError  : (cfgpeek) cannot open [none.bin]" + kStop + "\n \n"},
        ErrorCase{"StopStampButNoElapsedBeforeTheRun",
                  {"-xopt", "1", "-i", "none.bin", "-o", "o.txt"},
                  1,
                  "\nError  : (cfgpeek) cannot open [none.bin]",
                  kStop,
                  "-"},
        ErrorCase{"ReadFailureIsNoEndOfFile",
                  {"-d", "-xopt", "1", "-l", "run.log", "-i", "folder", "-o", "o.txt"},
                  1,
                  "\nError  : (cfgpeek) cannot read [folder]: Is a directory",
                  kBanner + kStart + kStop + kElapsed,
                  kBanner + kStart + "\nError  : (cfgpeek) cannot read [folder]: Is a directory" + kStop + kElapsed,
                  "Windows does not open a folder as a file"},
        ErrorCase{"MissingOutputName", {"-i", "a.bin", "-o"}, 1, "\nError  : missing [OutFile] filename", "", "-"},
        ErrorCase{
            "MissingInputName", {"-d", "-o", "o.txt", "-i"}, 1, "\nError  : missing [InputFile] filename", "", "-"},
        ErrorCase{"OutputSameAsInput",
                  {"-d", "-i", "a.bin", "-o", "a.bin"},
                  1,
                  "\nError  : (cfgpeek) Output filename same as input",
                  "",
                  "-"},
        ErrorCase{"InputSameAsOutput",
                  {"-d", "-o", "o.txt", "-i", "o.txt"},
                  1,
                  "\nError  : (cfgpeek) Input filename same as output",
                  "",
                  "-"},
        ErrorCase{"WIsUnknown", {"-w", "-i", "a.bin", "-o", "o.txt"}, 1, "", "cfgpeek: unknown option [w]\n", "-"},
        ErrorCase{"UnknownOptionIsFolded", {"-i", "a.bin", "-Bogus"}, 1, "", "cfgpeek: unknown option [bogus]\n", "-"},
        ErrorCase{"XoptWithoutKey", {"-i", "a.bin", "-XOPT"}, 1, "", "cfgpeek: specify option key", "-"},
        ErrorCase{"UsageWithoutArguments", {}, 1, "", kUsage, "-"},
        ErrorCase{"UsageWithoutOutput", {"-l", "run.log", "-i", "a.bin"}, 1, "", kUsage, kUsage},
        ErrorCase{"UsageForAStrayWord", {"-d", "-i", "a.bin", "-o", "o.txt", "stray"}, 1, "", kUsage, "-"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// /dev/full can be opened, but writes to it fail for lack of space. With buffered output such a
// failure may show only when the data is flushed, so the tool must notice it there too, and report
// it with status 1.
TEST(Errors, AFailedWriteIsNoSuccess) {
  if (!std::filesystem::exists("/dev/full") || e2e::textLinesEndInCrLf()) GTEST_SKIP() << "/dev/full is a Linux device";
  e2e::TempDir dir;
  dir.write("a.bin", randomBytes(1000, 3));
  e2e::RunResult run = cfgpeek(dir, {"-d", "-i", "a.bin", "-o", "/dev/full"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\nError  : (cfgpeek) cannot write [/dev/full]");
}

// --help prints the usage screen without its reason line on the standard
// output even though the console is silent by default; --version the
// banner's first line; both with status 0.
TEST(Console, HelpAndVersion) {
  // The expected help text is taken from a run without arguments, with its reason line cut out, so
  // the two screens cannot drift apart unnoticed.
  e2e::TempDir dir;
  e2e::RunResult screen = cfgpeek(dir, {});
  std::string usage = screen.err;
  const std::string reason = "=> Missing input and/or output file\n";
  // The reason line must follow the banner directly. Stopping here when it is missing also keeps
  // the erase below from removing other text.
  ASSERT_EQ(usage.find(reason), kBanner.size());
  usage.erase(kBanner.size(), reason.size());

  e2e::RunResult help = cfgpeek(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage);
  EXPECT_EQ(help.err, "");
  // --version is taken in any case and after another option, and it ends the run although no files
  // are named.
  e2e::RunResult version = cfgpeek(dir, {"-hex", "--Version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "cfgpeek(tm) Version 1.01 - (c) the cfgpeek developers\n");
  EXPECT_EQ(version.err, "");
}

// Each case gives the answers typed, the console text and whether the old file is replaced. An
// answer that is neither form, such as "x" or an empty line, repeats the question, so "x", "" and
// "O" give three prompts, of which only the first follows a newline. The end of the input counts
// as exit, with status 1. With -d nothing is asked.
TEST(Overwrite, QuestionInCfgpeeksForm) {
  const std::string prompt = "[o.txt] exists; Overwrite or Exit (o/e)? ";
  struct Case {
    std::vector<std::string> options;
    std::string answers;
    int status;
    std::string console;
    bool replaced;
  } cases[] = {
      {{}, "o\n", 0, "\n" + prompt, true},  {{}, "Overwrite\n", 0, "\n" + prompt, true},
      {{}, "e\n", 1, "\n" + prompt, false}, {{}, "x\n\nO\n", 0, "\n" + prompt + prompt + prompt, true},
      {{}, "", 1, "\n" + prompt, false},    {{"-d"}, "", 0, "", true},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so that o.txt holds "keep" again before the question is
    // asked.
    e2e::TempDir dir;
    dir.write("a.bin", "AB");
    dir.write("o.txt", "keep");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-hex", "-i", "a.bin", "-o", "o.txt"});
    e2e::RunResult run = cfgpeek(dir, args, c.answers);
    EXPECT_EQ(run.status, c.status) << c.answers;
    EXPECT_EQ(run.err, c.console) << c.answers;
    // "AB" in HEX is 4142. Finding "keep" after a refusal shows that the old file is not emptied
    // before the answer is known.
    EXPECT_EQ(dir.read("o.txt"), c.replaced ? "4142" : "keep") << c.answers;
  }
}

}  // namespace
