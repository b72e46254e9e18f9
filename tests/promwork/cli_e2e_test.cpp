// The command line, the run skeleton and -bytecount, run as the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e.h"
#include "promwork_run.h"

namespace {

using promwork_run::kBanner;
using promwork_run::kElapsed;
using promwork_run::kStart;
using promwork_run::kStopped;
using promwork_run::runPromwork;

using e2e::maskDates;

// Both images hold the bytes 00 to 0F. Here they sit at address 0, behind a segment address record
// of zero, so a byte count gives 16. The checksums are right (for the data record 0x10 + 0x78 =
// 0x88, whose two's complement is 0x78), so no checksum message disturbs the exact comparisons
// below.
const std::string kSmall = ":020000020000FC\n:10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n";
// The same 16 bytes start at 0x0100, which leaves 0x0 to 0xFF unspecified. The count runs from
// address 0 to the last byte, so it is 256 + 16 = 272. Tests use that difference from 16 to tell
// which of the two files was read.
const std::string kGap = ":10010000000102030405060708090A0B0C0D0E0F77\n:00000001FF\n";

// One command line and its complete result. The name becomes part of the gtest test name, so it
// must be unique in the table and made of letters and digits only.
struct CliCase {
  const char* name;
  std::vector<std::string> args;
  std::string stdinText;
  int status;
  std::string console;  // dates masked
};

// gtest finds this overload by argument-dependent lookup and shows the case name in its messages,
// where it would otherwise dump the bytes of the struct.
void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class Cli : public ::testing::TestWithParam<CliCase> {};

// Both inputs exist in a fresh directory for each case, so a case that is to fail on a missing
// file has to name another one, such as none.mcs. The console text is compared whole, on standard
// error, and standard output must stay empty.
TEST_P(Cli, ConsoleAndStatus) {
  const CliCase& c = GetParam();
  e2e::TempDir dir;
  dir.write("a.mcs", kSmall);
  dir.write("b.mcs", kGap);
  e2e::RunResult run = runPromwork(dir, c.args, c.stdinText);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(maskDates(run.err), c.console);
  EXPECT_EQ(run.out, "");
}

// Expected texts differ in how they end: an unknown option, -xopt without a value and the segment
// count mismatch stop without kStopped, while the other reported errors carry it. Option words are
// matched without regard to case and reported in lower case, hence [bogus] for -Bogus. A bad
// address is shown as typed and in decimal, as in [0x1000|4096]. An -xopt value that is not a
// number leaves the console on, and the note of -17 comes before kStart because it arises while
// the options are read.
INSTANTIATE_TEST_SUITE_P(
    Promwork, Cli,
    ::testing::Values(
        CliCase{"UnknownOption", {"-i", "a.mcs", "-o", "o.txt", "-Bogus"}, "", 1, "promwork: unknown option [bogus]\n"},
        CliCase{"XoptWithoutValue", {"-i", "a.mcs", "-xopt"}, "", 1, "promwork: specify option(s)"},
        CliCase{"MissingInputName", {"-o", "o.txt", "-i"}, "", 1, "missing [InputFile] filename\n" + kStopped},
        CliCase{"MissingOutputName", {"-i", "a.mcs", "-O"}, "", 1, "missing [OutFile] filename\n" + kStopped},
        CliCase{"MissingLogName", {"-l"}, "", 1, "missing [LogFile] filename\n" + kStopped},
        CliCase{"InputCannotBeOpened",
                {"-i", "none.mcs", "-o", "o.txt"},
                "",
                1,
                "(promwork) cannot open [none.mcs]\n" + kStopped},
        CliCase{"OutputSameAsInput",
                {"-i", "a.mcs", "b.mcs", "-o", "b.mcs"},
                "",
                1,
                "(promwork) Output filename same as input\n" + kStopped},
        CliCase{"OutputSameAsInputOtherSpelling",
                {"-i", "a.mcs", "-o", "./a.mcs"},
                "",
                1,
                "(promwork) Output filename same as input\n" + kStopped},
        CliCase{"InputSameAsOutput",
                {"-d", "-o", "b.mcs", "-i", "b.mcs"},
                "",
                1,
                "(promwork) Input filename same as output\n" + kStopped},
        CliCase{"RotationWithoutValue",
                {"-i", "a.mcs", "-o", "o.txt", "-9"},
                "",
                1,
                "promwork: specify bit rotation number (0 to 7)\n" + kStopped},
        CliCase{"BitCountBadKind",
                {"-i", "a.mcs", "-o", "o.txt", "-15", "x"},
                "",
                1,
                "promwork: specify MCS contents as DATA or CFG\n" + kStopped},
        CliCase{"BitCountWithoutKind",
                {"-i", "a.mcs", "-o", "o.txt", "-15"},
                "",
                1,
                "promwork: specify DATA or CFG\n" + kStopped},
        CliCase{"PromWithoutSize",
                {"-i", "a.mcs", "-o", "o.txt", "-17"},
                "",
                1,
                "promwork: specify 2 (KVR02M) or 4 (KVR04M)\n" + kStopped},
        CliCase{"ReadRangeWithoutStart",
                {"-i", "a.mcs", "-o", "o.txt", "-readrange", "5"},
                "",
                1,
                "promwork: specify starting decimal addr of byte to convert to ASCII\n" + kStopped},
        CliCase{"SizesMissing",
                {"-i", "a.mcs", "-o", "o.txt", "-s"},
                "",
                1,
                "(promwork) missing PROM Kbit size\n" + kStopped},
        CliCase{"SegaddrMissing",
                {"-i", "a.mcs", "-o", "o.txt", "-segaddr"},
                "",
                1,
                "(promwork) missing segment addr\n" + kStopped},
        CliCase{"SegaddrInvalid",
                {"-i", "a.mcs", "-o", "o.txt", "-segaddr", "12k"},
                "",
                1,
                "promwork: invalid segment addr [12k]\n    => use decimal or hex (0xNNNN) format\n" + kStopped},
        CliCase{"SegaddrHexPrefixOnly",
                {"-i", "a.mcs", "-o", "o.txt", "-segaddr", "0x"},
                "",
                1,
                "promwork: invalid segment addr [0x]\n    => use decimal or hex (0xNNNN) format\n" + kStopped},
        CliCase{"SegaddrDescending",
                {"-i", "a.mcs", "-o", "o.txt", "-segaddr", "0x2000", "0x1000"},
                "",
                1,
                "promwork: segaddr [0x1000|4096] -> addresses must be in ascending order\n" + kStopped},
        CliCase{"SegaddrCountMismatch",
                {"-i", "a.mcs", "b.mcs", "-o", "o.txt", "-16", "-segaddr", "0x1000", "4096", "0x2000"},
                "",
                1,
                "Number of segment addresses [3] != number of input files [2]\n"},
        CliCase{"ConsoleOff", {"-xopt", "1", "-bytecount", "-i", "a.mcs", "-o", "o.txt"}, "", 0, ""},
        CliCase{"ConsoleOffErrorIsSilent", {"-xopt", "3", "-i", "a.mcs", "-o", "o.txt", "-9"}, "", 1, ""},
        CliCase{"XoptNotANumber",
                {"-xopt", "x", "-bytecount", "-i", "b.mcs", "-o", "o.txt"},
                "",
                0,
                kStart +
                    "Warning: Data gap (bytes at addr [0x0 -> 0xFF] unspecified)\n[b.mcs: line 1]:[:]\n"
                    "==> MCS file   1 [b.mcs] has [272] bytes (2176 bits)\n" +
                    kElapsed},
        CliCase{"PromNote",
                {"-bytecount", "-17", "3", "-bytecount", "-i", "a.mcs", "-o", "o.txt"},
                "",
                0,
                "promwork: will default to KVR04M\n" + kStart + "==> MCS file   1 [a.mcs] has [16] bytes (128 bits)\n" +
                    kElapsed}),
    [](const ::testing::TestParamInfo<CliCase>& info) { return std::string(info.param.name); });

// Gives only the opening of the screen, so callers compare it with startsWith. The reason is
// passed with its "==> " but without a line end.
std::string usageScreen(const std::string& reason) {
  return kBanner + reason + "\nUsage: promwork [options] -i <input file> -o <output file>\n";
}

TEST(Usage, EveryLineTwoPausesStatusZero) {
  e2e::TempDir dir;
  // No arguments at all lead to the usage screen. The two input lines answer the two pauses, and
  // the first is not empty, so a pause must also accept a line with text in it.
  e2e::RunResult run = runPromwork(dir, {}, "first\n\n");
  EXPECT_EQ(run.status, 0);
  const std::string pause = "\n-==< Press ENTER to continue >==-";
  std::size_t first = run.err.find(pause);
  std::size_t second = run.err.find(pause, first + 1);
  // This covers both searches: if the first finds nothing, first + 1 wraps round to 0 and the
  // second search fails as well. The substr calls below rely on both positions being valid.
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(run.err.find(pause, second + 1), std::string::npos);
  std::string head = run.err.substr(0, first);
  EXPECT_TRUE(e2e::startsWith(head, usageScreen("==> missing input or output file")));
  auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
  // The head ends before the newline that opens the pause text, so that newline is not counted.
  // Four newlines are set aside from the 21 expected, which leaves 17.
  EXPECT_EQ(lines(head) - 4, 17);
  EXPECT_EQ(lines(run.err.substr(first + pause.size(), second - first - pause.size())), 19);
  // What follows the second pause has 40 lines. Adding an option to the help changes this total
  // and, depending on its place, the partial sums checked further down.
  std::string tail = run.err.substr(second + pause.size());
  // The lines of the checks follow the last of the others, then the two of
  // -reclen, the four of -bin2mcs and of -mcs2bin, the three of -swap and the two
  // of the line ends.
  EXPECT_EQ(lines(tail), 13 + 12 + 2 + 4 + 4 + 3 + 2);
  // The line end options must stay the last two lines of the screen.
  EXPECT_TRUE(
      tail.ends_with("         -crlf = end the lines of every text file written with CR LF\n"
                     "         -lf = end them with LF only (default: as the system's text files)\n"));
  const std::string checks = "         -compare = compare the data of two MCS files address by address\n";
  const std::size_t at = tail.find(checks);
  ASSERT_NE(at, std::string::npos);
  // The line expected here is exactly 64 characters long with its newline, so the 64 characters
  // before the checks must be that whole line. A change to its wording needs a new length in both
  // places. If fewer than 64 characters came before, the subtraction would wrap and substr would
  // throw, which gtest reports as a failure.
  EXPECT_EQ(tail.substr(at - 64, 64), "         -usedataaddr = use MCS addresses (valid only with -16)\n");
  EXPECT_EQ(lines(tail.substr(0, at)), 13);
  const std::string mcs2bin = "         -mcs2bin = write the data of an MCS file as a raw binary file\n";
  const std::size_t after = tail.find(mcs2bin);
  ASSERT_NE(after, std::string::npos);
  // 31 lines come before -mcs2bin: 13 up to -usedataaddr, 12 of the checks, 2 of -reclen and 4 of
  // -bin2mcs.
  EXPECT_EQ(lines(tail.substr(0, after)), 13 + 12 + 2 + 4);
}

TEST(Usage, StrayWordIsNamedAndUsageGoesToTheLog) {
  e2e::TempDir dir;
  dir.write("a.mcs", kSmall);
  // The log is named ahead of the stray word, so it is already known when the usage screen is
  // printed. Otherwise the command line is complete, which leaves the stray word as the only
  // reason for the screen.
  e2e::RunResult run = runPromwork(dir, {"-l", "log.txt", "-i", "a.mcs", "-o", "o.txt", "stray"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(e2e::startsWith(run.err, usageScreen("==> unknown option [stray]")));
  std::string log = dir.read("log.txt");
  EXPECT_TRUE(e2e::startsWith(log, usageScreen("==> unknown option [stray]")));
  // The log gets the text of the screen but not the prompts, which make sense only at a console.
  EXPECT_EQ(log.find("Press ENTER"), std::string::npos);
}

// --help is the usage screen without its reason line and pauses, on the
// standard output; --version the banner's first line. Both end with status 0
// wherever they stand, and a single dash keeps them unknown options.
TEST(Usage, HelpAndVersion) {
  e2e::TempDir dir;
  // The real usage screen serves as the reference, so the help text need not be repeated here and
  // the two outputs cannot drift apart unnoticed.
  e2e::RunResult screen = runPromwork(dir, {}, "\n\n");
  std::string usage = screen.err;
  const std::string reason = "==> missing input or output file\n";
  const std::string pause = "\n-==< Press ENTER to continue >==-";
  // The reason line must come directly after the banner. The erase below cuts at that fixed
  // position and would remove the wrong text if it stood elsewhere.
  ASSERT_EQ(usage.find(reason), kBanner.size());
  usage.erase(kBanner.size(), reason.size());
  // Each erase shortens the text, so the search starts again from the beginning until no pause is
  // left.
  for (std::size_t at; (at = usage.find(pause)) != std::string::npos;) usage.erase(at, pause.size());

  // The first element spells out its type so that the list's element type can be deduced; the
  // second can then be a bare list. That second command line also puts --HELP before an -i without
  // a file name, which by itself is an error with status 1, so the help has to win over it.
  for (std::vector<std::string> args : {std::vector<std::string>{"--help"}, {"-d", "--HELP", "-i"}}) {
    e2e::RunResult help = runPromwork(dir, args);
    EXPECT_EQ(help.status, 0) << args[0];
    EXPECT_EQ(help.out, usage) << args[0];
    EXPECT_EQ(help.err, "") << args[0];
  }
  // The unknown option after --version would end with status 1 if it were still looked at.
  e2e::RunResult version = runPromwork(dir, {"--version", "-bogus"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "promwork(tm) Version 1.10 - (c) the promwork developers\n");
  EXPECT_EQ(version.err, "");
  for (const char* word : {"-help", "-version"}) {
    e2e::RunResult single = runPromwork(dir, {word});
    EXPECT_EQ(single.status, 1) << word;
    // word + 1 skips the dash, since the message names the option without it.
    EXPECT_EQ(single.err, std::string("promwork: unknown option [") + (word + 1) + "]\n");
  }
}

// An answer of e and the end of the input both leave the file alone with status 1. An answer that
// is neither choice, such as x, is passed over and the next line is read; O in upper case and the
// full word overwrite are accepted too.
TEST(Overwrite, QuestionAnswers) {
  struct Case {
    std::string answers;
    int status;
    bool replaced;
  } cases[] = {{"e\n", 1, false}, {"", 1, false}, {"x\nO\n", 0, true}, {"overwrite\n", 0, true}};
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("a.mcs", kSmall);
    dir.write("o.txt", "precious");
    e2e::RunResult run = runPromwork(dir, {"-bytecount", "-i", "a.mcs", "-o", "o.txt"}, c.answers);
    // Under Wine a start that failed also ends with status 1, and says so on
    // the standard output.
    EXPECT_EQ(run.status, c.status) << c.answers << run.out;
    EXPECT_TRUE(e2e::startsWith(run.err, "\n=> Overwrite [o.txt] or Exit (o/e) ? ")) << c.answers << run.out;
    // The old text must survive exactly when the case does not replace the file, so one comparison
    // checks both directions.
    EXPECT_EQ(dir.read("o.txt") == "precious", !c.replaced) << c.answers;
  }
}

TEST(Overwrite, DashDSkipsTheQuestionOnlyAfterIt) {
  e2e::TempDir dir;
  dir.write("a.mcs", kSmall);
  dir.write("o.txt", "old");
  dir.write("l.txt", "old");
  // This run uses -w, placed before both names, so neither the output nor the log raises the
  // question.
  e2e::RunResult run = runPromwork(dir, {"-bytecount", "-i", "a.mcs", "-w", "-o", "o.txt", "-l", "l.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err.find("Overwrite"), std::string::npos);
  // Here -d comes after -o, too late for the output named before it. The o.txt written by the
  // first run is still there, so the question is asked and the answer e ends the run.
  run = runPromwork(dir, {"-bytecount", "-i", "a.mcs", "-o", "o.txt", "-d"}, "e\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Overwrite [o.txt]"), std::string::npos);
}

TEST(ByteCount, ReportFileConsoleAndLog) {
  e2e::TempDir dir;
  dir.write("a.mcs", kSmall);
  dir.write("b.mcs", kGap);
  // A file with nothing but an end record is valid input and is reported with 0 bytes.
  dir.write("e.mcs", ":00000001FF\n");
  e2e::RunResult run =
      runPromwork(dir, {"-bytecount", "-i", "a.mcs", "b.mcs", "e.mcs", "-o", "counts.txt", "-l", "run.log"});
  EXPECT_EQ(run.status, 0);
  const std::string lines =
      "==> MCS file   1 [a.mcs] has [16] bytes (128 bits)\n"
      "==> MCS file   2 [b.mcs] has [272] bytes (2176 bits)\n"
      "==> MCS file   3 [e.mcs] has [0] bytes (0 bits)\n";
  // The report holds its own title and the count lines only; the gap warning goes to the console
  // and the log.
  EXPECT_EQ(dir.read("counts.txt"), "promwork(tm) Tolvan MCS/HEX Byte Data Utility\n" + lines);
  const std::string gap = "Warning: Data gap (bytes at addr [0x0 -> 0xFF] unspecified)\n[b.mcs: line 1]:[:]\n";
  // The first count line is 51 characters long with its newline, so substr splits the text between
  // a.mcs and b.mcs. The warning belongs there because it comes up while b.mcs is read, before its
  // count is printed. A change to the first line means a new split position.
  const std::string expected = kStart + lines.substr(0, 51) + gap + lines.substr(51) + kElapsed;
  EXPECT_EQ(maskDates(run.err), expected);
  EXPECT_EQ(maskDates(dir.read("run.log")), expected);
}

TEST(ByteCount, ConsoleOffStillLogsEverything) {
  e2e::TempDir dir;
  dir.write("a.mcs", kSmall);
  e2e::RunResult run =
      runPromwork(dir, {"-xopt", "1", "-bytecount", "-i", "a.mcs", "-o", "c.txt", "-l", "1.log", "-l", "2.log"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dir.read("1.log"), "");
  EXPECT_EQ(maskDates(dir.read("2.log")), kStart + "==> MCS file   1 [a.mcs] has [16] bytes (128 bits)\n" + kElapsed);
}

TEST(ByteCount, ErrorsStopWithPositionAndKeepEarlierLines) {
  e2e::TempDir dir;
  dir.write("a.mcs", kSmall);
  // The second record has type 06 with a correct checksum (0x06 + 0xFA = 0x100), so the type is
  // its only fault. The record before it is good, which shows that bytes already read from a
  // failing file do not give it a count line.
  dir.write("bad.mcs", ":10000000000102030405060708090A0B0C0D0E0F78\n:00000006FA\n");
  e2e::RunResult run = runPromwork(dir, {"-bytecount", "-i", "a.mcs", "bad.mcs", "-o", "c.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(maskDates(run.err), kStart + "==> MCS file   1 [a.mcs] has [16] bytes (128 bits)\n" +
                                    "Error  : Invalid record type [6]\n[bad.mcs: line 2]:[:]\n" + kStopped);
  EXPECT_EQ(dir.read("c.txt"),
            "promwork(tm) Tolvan MCS/HEX Byte Data Utility\n"
            "==> MCS file   1 [a.mcs] has [16] bytes (128 bits)\n");
  // The earlier input must come through the failed run unchanged.
  EXPECT_EQ(dir.read("a.mcs"), kSmall);
}

TEST(ByteCount, ChecksumMismatchAndItsSwitch) {
  e2e::TempDir dir;
  // The data record adds up to 0x01 + 0x01 = 0x02, so its checksum should be 0xFE, while the file
  // says FF. A mismatch is reported but does not stop the run, hence status 0.
  dir.write("m.mcs", ":0100000001FF\n:00000001FF\n");
  e2e::RunResult run = runPromwork(dir, {"-bytecount", "-i", "m.mcs", "-o", "c.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("\n\n[Line 1]: Checksum mismatch: Specified [FF] != Computed [FE]\n"), std::string::npos);
  // c.txt exists from the first run, so -d is needed to get past the overwrite question.
  run = runPromwork(dir, {"-d", "-nochecksumtest", "-bytecount", "-i", "m.mcs", "-o", "c.txt"});
  EXPECT_EQ(run.err.find("Checksum"), std::string::npos);
}

// Written text ends its lines as the platform's text does (LF on Linux, CR LF
// from the Windows build), or as -crlf or -lf choose, the last one given
// wherever it stands: in the output, in the log (also one named before the
// word, and that of a run that stops), in the overflow files of -16. Only
// the line ends differ from one choice to another.
TEST(Output, LinesEndAsThePlatformsTextOrAsChosen) {
  // The first case has no words and takes the platform's line ends. The others also mix upper and
  // lower case, and where both words are given the later one decides.
  struct Case {
    std::vector<std::string> words;
    bool crlf;
  } cases[] = {
      {{}, e2e::textLinesEndInCrLf()}, {{"-crlf"}, true},         {{"-LF"}, false},
      {{"-lf", "-CrLf"}, true},        {{"-crlf", "-lf"}, false},
  };
  // Each run with the words in place of "*" (or the first word in place of
  // "<" and the others in place of ">"), and the files it writes.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> runs = {
      {{"-bytecount", "-i", "a.mcs", "-o", "c.txt", "-l", "log.txt", "*"}, {"c.txt", "log.txt"}},
      {{"-7", "<", "-l", "log7.txt", ">", "-i", "a.mcs", "-o", "r.mcs"}, {"r.mcs", "log7.txt"}},
      {{"-16", "-s", "512", "-i", "p.mcs", "-o", "out.mcs", "-l", "log16.txt", "*"},
       {"out.mcs", "out_0001.mcs", "log16.txt"}},
      {{"<", "-l", "stop.txt", ">", "-i", "none.mcs", "-o", "o.txt"}, {"stop.txt"}},
  };
  std::map<std::string, std::string> firstText;  // each file of the first case, its line ends made LF
  for (const Case& c : cases) {
    // The runs pass neither -d nor -w, so each case needs a new directory; in a used one the files
    // of the case before would raise the overwrite question.
    e2e::TempDir dir;
    dir.write("a.mcs", kSmall);
    // 98304 bytes do not fit a PROM of 512 Kbit, which holds 65536. The remaining 32768 bytes make
    // -16 write out_0001.mcs as well.
    dir.write("p.mcs", mcs_text::image(promwork_run::pattern(98304)));
    for (const auto& [words, files] : runs) {
      std::vector<std::string> args;
      for (const std::string& word : words) {
        // With the words -lf and -CrLf, "<" gives the range 0 to 1 (-lf), ">" gives 1 to 2 (-CrLf)
        // and "*" gives 0 to 2. With one word ">" is empty, and with none all three are, so the
        // iterators stay inside the vector.
        const std::size_t from = word == ">" && !c.words.empty() ? 1 : 0;
        const std::size_t to = word == "<" ? std::min<std::size_t>(1, c.words.size()) : c.words.size();
        if (word == "*" || word == "<" || word == ">")
          args.insert(args.end(), c.words.begin() + from, c.words.begin() + to);
        else args.push_back(word);
      }
      // The status is not the same for all runs: the last one is meant to stop on the missing
      // none.mcs, and only its log is looked at.
      runPromwork(dir, args);
      for (const std::string& name : files) {
        const std::string bytes = dir.readBytes(name);
        // At least two line ends are required, so an empty or cut-off file cannot pass the check
        // of line ends that follows.
        EXPECT_GE(std::count(bytes.begin(), bytes.end(), '\n'), 2) << name;
        EXPECT_TRUE(e2e::linesEndIn(bytes, c.crlf)) << name << " with " << ::testing::PrintToString(c.words);
        std::string text = maskDates(bytes);
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        // The map is keyed by file name alone and outlives the cases, so each run must write names
        // that no other run uses. Dates are masked and carriage returns removed first, because
        // those may differ between runs.
        if (!firstText.contains(name)) firstText[name] = text;
        EXPECT_EQ(text, firstText[name]) << name << " with " << ::testing::PrintToString(c.words);
      }
    }
  }
}

// An MCS file written with CR LF line ends reads back the same: through
// objcopy and srec_cat, and through promwork's own readers (-1, -7, -16 and
// -compare), which give from it what they give from the file with LF ends.
TEST(Output, CrLfFilesReadBackTheSame) {
  e2e::TempDir dir;
  // 70000 bytes reach beyond the 65536 that a 16-bit record address can cover, so address records
  // have to survive the other line ends as well as data records.
  const mcs_text::Bytes data = promwork_run::pattern(70000, 11);
  dir.write("data.hex", mcs_text::hexLines(data));
  ASSERT_EQ(runPromwork(dir, {"-crlf", "-i", "data.hex", "-o", "crlf.mcs"}).status, 0);
  ASSERT_EQ(runPromwork(dir, {"-lf", "-i", "data.hex", "-o", "lf.mcs"}).status, 0);
  // Converting the line ends of the LF file must give the CR LF file byte for byte, which shows
  // that nothing else depends on the choice.
  EXPECT_EQ(dir.readBytes("crlf.mcs"), e2e::withCrLf(dir.readBytes("lf.mcs")));
  EXPECT_EQ(promwork_run::mcsData(dir, "crlf.mcs"), mcs_text::asString(data));
  // srec_cat is an optional second opinion: where the shell does not find it, this part is left
  // out and the test goes on.
  if (std::system("command -v srec_cat >/dev/null 2>&1") == 0) {
    const std::string command =
        "srec_cat '" + (dir / "crlf.mcs").string() + "' -intel -o '" + (dir / "srec.bin").string() + "' -binary";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(dir.readBytes("srec.bin"), mcs_text::asString(data));
  }
  // For -16 a size of 1024 Kbit is 131072 bytes, enough for the 70000, so a single output file
  // holds the whole result.
  for (const std::vector<std::string>& mode : {std::vector<std::string>{"-1"}, {"-7"}, {"-16", "-s", "1024"}}) {
    for (const char* input : {"crlf.mcs", "lf.mcs"}) {
      std::vector<std::string> args = mode;
      // The output names are the same for each mode, so from the second mode on the files exist
      // and -d has to suppress the question.
      args.insert(args.end(), {"-d", "-i", input, "-o", std::string(input) + ".out"});
      EXPECT_EQ(runPromwork(dir, args).status, 0) << mode[0] << " " << input;
    }
    EXPECT_EQ(dir.readBytes("crlf.mcs.out"), dir.readBytes("lf.mcs.out")) << mode[0];
  }
  // Both files are inputs of one run here, so -compare reads the two kinds of line ends side by
  // side.
  e2e::RunResult compare = runPromwork(dir, {"-compare", "-json", "-i", "crlf.mcs", "lf.mcs", "-o", "cmp.json"});
  EXPECT_EQ(compare.status, 0);
  EXPECT_NE(dir.read("cmp.json").find("\"equal\": true"), std::string::npos) << dir.read("cmp.json");
}

TEST(Output, WriteFailureOfTheOutputOrTheLogIsAnError) {
  // On Linux /dev/full can be opened, but writes to it fail as on a full disk. It always exists,
  // so -d is needed to avoid the overwrite question. In the second command line the report itself
  // can be written, so the failing log alone must lead to status 1.
  const std::vector<std::vector<std::string>> cases = {
      {"-d", "-bytecount", "-i", "a.mcs", "-o", "/dev/full"},
      {"-d", "-bytecount", "-i", "a.mcs", "-o", "c.txt", "-l", "/dev/full"},
  };
  if (e2e::textLinesEndInCrLf()) GTEST_SKIP() << "/dev/full is a Linux device";
  for (const std::vector<std::string>& args : cases) {
    e2e::TempDir dir;
    dir.write("a.mcs", kSmall);
    e2e::RunResult run = runPromwork(dir, args);
    EXPECT_EQ(run.status, 1) << args.back();
    EXPECT_NE(run.err.find("(promwork) cannot write [/dev/full]"), std::string::npos) << args.back();
  }
}

TEST(ByteCount, CountBeyondTheSigned32BitRangeIsRefused) {
  e2e::TempDir dir;
  // The first data record ends at 0x7FFF0000 + 0xFFFF = 0x7FFFFFFF. Counted from address 0 that
  // makes 2147483648 bytes, one more than a signed 32-bit number can hold.
  dir.write(
      "big.mcs",
      ":020000047FFF7C\n:10FFF000000102030405060708090A0B0C0D0E0F80\n:10000000000102030405060708090A0B0C0D0E0F78\n");
  e2e::RunResult run = runPromwork(dir, {"-bytecount", "-i", "big.mcs", "-o", "c.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("(promwork) [big.mcs] holds more than 2147483647 bytes"), std::string::npos) << run.err;
}

TEST(Input, DirectoryIsNotAnEmptyFile) {
  if (e2e::textLinesEndInCrLf()) GTEST_SKIP() << "Windows does not open a folder as a file";
  e2e::TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  e2e::RunResult run = runPromwork(dir, {"-bytecount", "-i", "sub", "-o", "c.txt"});
  EXPECT_EQ(run.status, 1);
  // Linux lets a directory be opened for reading and fails only at the read, so the message is
  // "cannot read" and not "cannot open". A reader that took the failed read for the end of the
  // file would report 0 bytes.
  EXPECT_NE(run.err.find("(promwork) cannot read [sub]"), std::string::npos);
}

// The name is turned into a string so that its text is compared and not the pointer. Any name
// other than promwork runs cfgpeek, so a misspelt name in a table does not show up as such.
e2e::RunResult runTool(const e2e::TempDir& dir, const char* tool, const std::vector<std::string>& args) {
  return dir.run(std::string(tool) == "promwork" ? e2e::promworkBin() : e2e::cfgpeekBin(), args);
}

// A log or an output named like an input (or a log like the output), under
// any spelling and in any order of the options, is refused before any file
// is created or emptied.
TEST(Files, NamedTwiceAreRefusedBeforeAnyIsTouched) {
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {"promwork", {"-d", "-1", "-i", "a.mcs", "-o", "out.hex", "-l", "a.mcs"}, "Log filename same as input"},
      {"promwork",
       {"-d", "-l", "./a.mcs", "-1", "-i", "b.mcs", "a.mcs", "-o", "out.hex"},
       "Log filename same as input"},
      {"promwork", {"-d", "-1", "-i", "a.mcs", "-o", "out.hex", "-l", "link.mcs"}, "Log filename same as input"},
      {"promwork", {"-d", "-1", "-i", "a.mcs", "-o", "out.hex", "-L", "out.hex"}, "Log filename same as output"},
      {"promwork", {"-d", "-o", "a.mcs", "-1", "-i", "a.mcs"}, "Input filename same as output"},
      {"cfgpeek", {"-d", "-i", "a.mcs", "-o", "out.hex", "-l", "a.mcs"}, "Log filename same as input"},
      {"cfgpeek", {"-d", "-l", "link.mcs", "-i", "a.mcs", "-o", "out.hex"}, "Log filename same as input"},
      {"cfgpeek", {"-d", "-o", "a.mcs", "-i", "a.mcs"}, "Input filename same as output"},
      // An output or a log replaced by a later one has emptied its file all
      // the same, and an input list replaced later was an input when the
      // output was named.
      {"promwork", {"-d", "-o", "a.mcs", "-o", "out.hex", "-1", "-i", "a.mcs"}, "Input filename same as output"},
      {"promwork", {"-d", "-l", "a.mcs", "-l", "out.hex", "-1", "-i", "a.mcs"}, "Log filename same as input"},
      {"promwork", {"-d", "-1", "-i", "a.mcs", "-o", "a.mcs", "-i", "b.mcs"}, "Output filename same as input"},
      {"cfgpeek", {"-d", "-o", "a.mcs", "-o", "out.hex", "-i", "a.mcs"}, "Input filename same as output"},
      // The log named before the collision is not created either.
      {"promwork", {"-d", "-l", "out.hex", "-1", "-i", "a.mcs", "-o", "link.mcs"}, "Output filename same as input"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("a.mcs", kSmall);
    dir.write("b.mcs", kGap);
    // The link target is relative and so resolves inside the temporary directory. link.mcs and
    // a.mcs are then one file under two names, which a comparison of the names as text would miss.
    std::filesystem::create_symlink("a.mcs", dir / "link.mcs");
    e2e::RunResult run = runTool(dir, c.tool, c.args);
    const bool isPromwork = std::string(c.tool) == "promwork";
    EXPECT_EQ(run.status, 1) << c.problem;
    // The two programs report this error differently: promwork on standard error with its closing
    // text, cfgpeek on standard output with a newline in front and none at the end.
    if (isPromwork) {
      EXPECT_EQ(maskDates(run.err), "(promwork) " + c.problem + "\n" + kStopped);
    } else {
      EXPECT_EQ(run.out, "\nError  : (cfgpeek) " + c.problem);
    }
    EXPECT_EQ(dir.read("a.mcs"), kSmall) << c.problem;
    EXPECT_EQ(dir.read("b.mcs"), kGap) << c.problem;
    // In many of the cases out.hex is named before the option that collides. Its absence shows
    // that files are not created while the options are still being read.
    EXPECT_FALSE(dir.exists("out.hex")) << c.problem;
  }
}

// A file that a later option replaced is no longer in its role: the inputs
// of a replaced -i list may be the output or the log, and a replaced log
// may be the output.
TEST(Files, ReplacedNamesNoLongerCollide) {
  // b.mcs counts as file 1 although a.mcs was listed first, because the second -i replaces the
  // list and does not add to it.
  const std::string count = "==> MCS file   1 [b.mcs] has [272] bytes (2176 bits)";
  // These are the characters ":10010", the start of kGap as text. kSmall starts with ":02000",
  // which would give 3A 30 32.
  const std::string dump = "0# 3A 31 30 30 31 30";  // b.mcs, not a.mcs
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    const char* result;  // the file that shows b.mcs was read
    std::string shows;
  } cases[] = {
      {"promwork", {"-d", "-i", "a.mcs", "-i", "b.mcs", "-o", "a.mcs", "-bytecount"}, "a.mcs", count},
      {"promwork", {"-d", "-i", "a.mcs", "-i", "b.mcs", "-o", "out.txt", "-l", "a.mcs", "-bytecount"}, "a.mcs", count},
      {"promwork", {"-d", "-l", "a.mcs", "-l", "run.log", "-i", "b.mcs", "-o", "a.mcs", "-bytecount"}, "a.mcs", count},
      {"cfgpeek", {"-d", "-i", "a.mcs", "-i", "b.mcs", "-o", "a.mcs"}, "a.mcs", dump},
      {"cfgpeek", {"-d", "-i", "a.mcs", "-i", "b.mcs", "-l", "a.mcs", "-o", "out.txt"}, "out.txt", dump},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("a.mcs", kSmall);
    dir.write("b.mcs", kGap);
    e2e::RunResult run = runTool(dir, c.tool, c.args);
    const std::string line = ::testing::PrintToString(c.args);
    // Both streams go into the message, since cfgpeek may write its errors to standard output.
    EXPECT_EQ(run.status, 0) << line << run.err << run.out;
    EXPECT_NE(dir.read(c.result).find(c.shows), std::string::npos) << line;
    // Only b.mcs is checked for being unchanged: a.mcs is the output or the log in these cases and
    // is meant to be overwritten.
    EXPECT_EQ(dir.read("b.mcs"), kGap) << line;
  }
}

// Of several problems on a command line the one met first in reading order
// is reported, also when a file named twice comes after it.
TEST(Files, FirstProblemInReadingOrderIsReported) {
  // In these command lines the problem expected comes before the point where a file is named a
  // second time. In the first, 0x100 is taken as the value of -17 and brings the default note, and
  // the 2 left over is a stray word; that gives the usage screen with status 0 and not the error
  // about a.mcs. For none.mcs the failure to open it as input is met before its reuse as output.
  struct Case {
    const char* tool;
    std::vector<std::string> args;
    int status;
    std::string console;  // its start, dates masked
  } cases[] = {
      {"promwork",
       {"-d", "-17", "0x100", "2", "-i", "a.mcs", "-o", "a.mcs", "out.mcs"},
       0,
       "promwork: will default to KVR04M\n" + usageScreen("==> unknown option [2]")},
      {"promwork", {"-d", "-i", "a.mcs", "-Bogus", "-o", "a.mcs"}, 1, "promwork: unknown option [bogus]\n"},
      {"promwork", {"-d", "-i", "none.mcs", "-o", "none.mcs"}, 1, "(promwork) cannot open [none.mcs]\n" + kStopped},
      {"promwork",
       {"-d", "-i", "a.mcs", "-segaddr", "12k", "-o", "a.mcs"},
       1,
       "promwork: invalid segment addr [12k]\n"},
      {"cfgpeek", {"-d", "-i", "a.mcs", "-bogus", "-l", "a.mcs"}, 1, "cfgpeek: unknown option [bogus]\n"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("a.mcs", kSmall);
    e2e::RunResult run = runTool(dir, c.tool, c.args);
    const std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.status, c.status) << line;
    // Only the start is compared, because the usage screen and the segment address error go on
    // after the text given in the table.
    EXPECT_TRUE(e2e::startsWith(maskDates(run.err), c.console)) << line;
    // Several cases name a.mcs as output or log as well, so a program that opened files before
    // reporting the first problem would have emptied it.
    EXPECT_EQ(dir.read("a.mcs"), kSmall) << line;
  }
}

// The bit figure is computed in 64 bits: data high in the address space.
TEST(ByteCount, BitsOfAHighAddressDoNotWrap) {
  e2e::TempDir dir;
  // The address record sets the upper half to 0x6000, so the single byte lies at 0x60000000 =
  // 1610612736 and the count is one more. Times 8 that is 12884901896, which cut to 32 bits would
  // come out as 8.
  dir.write("high.mcs", ":0200000460009A\n:0100000055AA\n:00000001FF\n");
  e2e::RunResult run = runPromwork(dir, {"-bytecount", "-i", "high.mcs", "-o", "c.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("c.txt"),
            "promwork(tm) Tolvan MCS/HEX Byte Data Utility\n"
            "==> MCS file   1 [high.mcs] has [1610612737] bytes (12884901896 bits)\n");
}

}  // namespace
