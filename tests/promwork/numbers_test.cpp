// MCS bytes to decimal and 32-bit numbers (-3, -11, -13) and numbers back
// to MCS (-4, -12, -14).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/charinput.h"
#include "common/kernels/reference.h"
#include "common/text.h"
#include "inprocess.h"
#include "mcs_text.h"
#include "number_paths.h"
#include "promwork/convert/numbers.h"
#include "promwork/convert/text_out.h"
#include "promwork/mcs/writer.h"
#include "promwork/run.h"
#include "promwork_run.h"
#include "reader_testing.h"

namespace {

using e2e::bytes;
using mcs_text::Bytes;
using promwork_run::console;
using promwork_run::kElapsed;
using promwork_run::kStart;
using promwork_run::kStopped;
using promwork_run::mcsData;
using promwork_run::runPromwork;

// Data bytes spread over records in a way the numbers must not notice:
// records out of address order, a record without data, records of types
// 03 and 05, an address gap, and a record after the end-of-file record.
std::string scatteredMcs(const Bytes& data) {
  // The type 03 record brings four zero bytes of its own. Were they taken as data, "-3" would
  // print four extra lines of 0 before the first expected number.
  std::string text = ":020000020000FC\n" + mcs_text::record(3, 0, {0, 0, 0, 0}) + "\n";
  // Rounds down, so an odd size puts the extra byte in the second record: 9 bytes split into 4 and
  // 5. For empty data both parts are empty, and for a single byte the first record carries
  // nothing.
  std::size_t half = data.size() / 2;
  // The first half sits at 0x200 and the second at 0x100. The cases list the numbers in data
  // order, so they pass only if bytes are taken in the order of the records in the file, not
  // sorted by address.
  text += mcs_text::record(0, 0x200, Bytes(data.begin(), data.begin() + static_cast<long>(half))) + "\n";
  text += mcs_text::record(0, 0x10, {}) + "\n" + mcs_text::record(5, 0, {0, 0, 0, 0}) + "\n";
  if (half < data.size())
    text += mcs_text::record(0, 0x100, Bytes(data.begin() + static_cast<long>(half), data.end())) + "\n";
  // If reading went on past the end-of-file record, these two bytes would add 85 and 102 to the
  // "-3" output and raise the byte count in the summary.
  return text + ":00000001FF\n" + mcs_text::record(0, 0x300, {0x55, 0x66}) + "\n";
}

// One conversion from MCS to text. The first entry of options must be the one that picks the
// conversion, because the test chooses the expected heading by options[0]; modifiers such as
// "-signed" follow it. The summary is given without a line end.
struct ToNumbersCase {
  const char* name;
  std::vector<std::string> options;
  Bytes data;
  std::string output;
  std::string summary;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name; without it a
// failure would show the fields or the raw bytes of the struct.
void PrintTo(const ToNumbersCase& c, std::ostream* os) { *os << c.name; }

class McsToNumbers : public ::testing::TestWithParam<ToNumbersCase> {};

// Runs the program on the scattered form of the case's data, then compares the whole output file
// and the whole console text, so an extra or missing line on either side fails the test.
TEST_P(McsToNumbers, OutputAndSummary) {
  const ToNumbersCase& c = GetParam();
  e2e::TempDir dir;
  dir.write("in.mcs", scatteredMcs(c.data));
  std::vector<std::string> args = c.options;
  args.insert(args.end(), {"-i", "in.mcs", "-o", "out.txt"});
  e2e::RunResult run = runPromwork(dir, args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("out.txt"), c.output);
  const bool bytesOnly = c.options[0] == "-3";
  // The two headings differ at their end: the one for words brings its own line end. Together with
  // the "\n" added below, word conversions show an empty line between heading and summary, byte
  // conversions none.
  const std::string heading = bytesOnly ? "\nConverting MCS file [in.mcs] to unsigned byte file [out.txt]"
                                        : "\nConverting MCS file [in.mcs] to unsigned 32-bit hex file [out.txt]\n";
  EXPECT_EQ(console(run), kStart + heading + "\n" + c.summary + kElapsed);
}

// Words are put together low byte first, and a last word short of bytes is filled with zeros at
// the top: DD CC BB AA gives AABBCCDD, and the remaining 11 22 gives 00002211. Since
// scatteredMcs() halves the data, those six bytes split after BB, so the first word also crosses
// two records that are not in address order. FF FF FF FF reads as 4294967295, or as -1 with
// "-signed", which leaves the hex output unchanged.
INSTANTIATE_TEST_SUITE_P(
    Numbers, McsToNumbers,
    ::testing::Values(
        ToNumbersCase{
            "Bytes", {"-3"}, {0x00, 0x7F, 0x80, 0xFF}, "0\n127\n128\n255\n", "MCS file [in.mcs] has [4] bytes"},
        ToNumbersCase{"NoBytes", {"-3"}, {}, "", "MCS file [in.mcs] has [0] bytes"},
        ToNumbersCase{"HexWordsLastOnePartial",
                      {"-11"},
                      {0xDD, 0xCC, 0xBB, 0xAA, 0x11, 0x22},
                      "AABBCCDD\n00002211\n",
                      "MCS file [in.mcs] has [2] words/[6] bytes"},
        ToNumbersCase{"NoWords", {"-11"}, {}, "", "MCS file [in.mcs] has [0] words/[0] bytes"},
        ToNumbersCase{"UnsignedWords",
                      {"-13"},
                      {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 7},
                      "4294967295\n2147483648\n7\n",
                      "MCS file [in.mcs] has [3] words/[9] bytes"},
        ToNumbersCase{"SignedWords",
                      {"-13", "-signed"},
                      {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0},
                      "-1\n-2147483648\n2147483647\n0\n",
                      "MCS file [in.mcs] has [4] words/[16] bytes"},
        ToNumbersCase{"SignedIgnoredByHexWords",
                      {"-11", "-signed"},
                      {0xFF, 0xFF, 0xFF, 0xFF},
                      "FFFFFFFF\n",
                      "MCS file [in.mcs] has [1] words/[4] bytes"}),
    [](const ::testing::TestParamInfo<ToNumbersCase>& info) { return std::string(info.param.name); });

// Many records: the output is written in blocks, and words run across
// records, begun and finished at every offset within them.
TEST(McsToNumbers, LargeFileEveryByteAndWord) {
  // The fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(7);
  // 100003 is 4 * 25000 + 3, so the output ends with a word made of three bytes, whose top byte
  // must come out as zero.
  Bytes data(100003);
  for (std::uint8_t& b : data) b = static_cast<std::uint8_t>(random());
  e2e::TempDir dir;
  std::string decimal, hex, unsignedWords, signedWords;
  char line[32];
  for (std::uint8_t b : data) decimal += std::to_string(b) + "\n";
  // The expected texts are worked out from the bytes alone, independent of records. The i + k
  // bound leaves the missing high bytes of the last word at zero instead of reading past the data.
  for (std::size_t i = 0; i < data.size(); i += 4) {
    std::uint32_t word = 0;
    for (std::size_t k = 0; k < 4 && i + k < data.size(); ++k)
      word |= static_cast<std::uint32_t>(data[i + k]) << (8 * k);
    std::snprintf(line, sizeof line, "%08X\n", word);
    hex += line;
    unsignedWords += std::to_string(word) + "\n";
    signedWords += std::to_string(static_cast<std::int32_t>(word)) + "\n";
  }
  // The expected member is a reference, so the cases share the long strings above instead of
  // copying them; those strings have to be complete before the loop and outlive it.
  const struct {
    std::vector<std::string> options;
    const std::string& expected;
  } cases[] = {{{"-3"}, decimal}, {{"-11"}, hex}, {{"-13"}, unsignedWords}, {{"-13", "-signed"}, signedWords}};
  // 27 leaves 3 when divided by 4, so successive records start at offsets 0, 3, 2 and 1 within a
  // word. With 1 a word spans four records, with 4 each full word has its own, and with 6 every
  // second word is cut in two.
  for (int recordLength : {27, 1, 4, 6}) {
    dir.write("in.mcs", mcs_text::image(data, 0, recordLength));
    for (const auto& c : cases) {
      std::vector<std::string> args = c.options;
      args.insert(args.end(), {"-xopt", "1", "-d", "-i", "in.mcs", "-o", "out.txt"});
      EXPECT_EQ(runPromwork(dir, args).status, 0);
      // Compared inside EXPECT_TRUE so that a mismatch reports the option and record length
      // without printing texts of several hundred kilobytes.
      EXPECT_TRUE(dir.read("out.txt") == c.expected) << c.options[0] << " in records of " << recordLength;
    }
  }
}

TEST(McsToNumbers, BadRecordStopsAfterTheBytesBeforeIt) {
  e2e::TempDir dir;
  dir.write("in.mcs", mcs_text::record(0, 0, {1, 2, 3, 4, 5}) + "\n:01000000GG00\n");
  e2e::RunResult run = runPromwork(dir, {"-11", "-i", "in.mcs", "-o", "out.txt"});
  EXPECT_EQ(run.status, 1);
  // The first word is written when the fifth byte arrives; the second waits for more.
  EXPECT_EQ(dir.read("out.txt"), "04030201\n");
  EXPECT_NE(console(run).find("\nUnknown hex value [G]\n[in.mcs: line 2]:[:]\n"), std::string::npos);
}

// One conversion from text to MCS. The data member holds the bytes expected in the result, lowest
// address first; leaving it empty means that the output must have no data record.
struct ToMcsCase {
  const char* name;
  const char* option;
  std::string text;
  std::string data;
};

void PrintTo(const ToMcsCase& c, std::ostream* os) { *os << c.name; }

class NumbersToMcs : public ::testing::TestWithParam<ToMcsCase> {};

// Output with data is checked by the bytes that mcsData() gets back from it, which leaves the
// layout of the records to RecordsConsoleAndLog. Output without data is compared as text: the page
// record and the end-of-file record must still be there.
TEST_P(NumbersToMcs, BytesAsObjcopyReadsThem) {
  const ToMcsCase& c = GetParam();
  e2e::TempDir dir;
  dir.write("in.txt", c.text);
  e2e::RunResult run = runPromwork(dir, {c.option, "-i", "in.txt", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0) << console(run);
  if (c.data.empty()) EXPECT_EQ(dir.read("out.mcs"), ":020000020000FC\n:00000001FF\n");
  else EXPECT_EQ(mcsData(dir, "out.mcs"), c.data);
}

// The bytes of three words FFFFFFFF, which is what 4294967295, -1 and 4294967296 all become: the
// second by two's complement, the third by being held at the largest 32-bit value.
const std::string kFF12(12, '\xFF');

// With "-4" a value keeps its low byte, so 300 becomes 0x2C (300 - 256 = 44), and a token without
// leading digits counts as 0: "-1" gives 00 01, and "3.5" gives 03 00 05. With "-14" a minus
// instead negates the token after it, even across a space: "- 5" gives FB FF FF FF, while a minus
// with nothing behind it gives a zero word. Several texts come twice, with and without a line end,
// because the last token must count even when the file stops right after it.
INSTANTIATE_TEST_SUITE_P(
    Numbers, NumbersToMcs,
    ::testing::Values(
        ToMcsCase{"Bytes", "-4", "0 127 128 255 256 300\n", bytes({0x00, 0x7F, 0x80, 0xFF, 0x00, 0x2C})},
        ToMcsCase{"BytesLastValueAtEndOfFile", "-4", "0 127 128 255 256 300",
                  bytes({0x00, 0x7F, 0x80, 0xFF, 0x00, 0x2C})},
        ToMcsCase{"MinusIsAToken", "-4", "-1\n", bytes({0x00, 0x01})},
        ToMcsCase{"PointIsAToken", "-4", "3.5\n", bytes({0x03, 0x00, 0x05})},
        ToMcsCase{"WordsCommentsHugeNumbers", "-4", "-- remark\r\n7 word\t99999999999 12ab -- trailing\n\n 9",
                  bytes({0x07, 0x00, 0xFF, 0x0C, 0x09})},
        ToMcsCase{"CommentAtEndOfFile", "-4", "5 -- no line end", bytes({0x05})},
        ToMcsCase{"PunctuationAtEndOfFile", "-4", "5 ,", bytes({0x05, 0x00})},
        ToMcsCase{"NoBytes", "-4", "\n \n-- only a remark\n", ""}, ToMcsCase{"Empty", "-4", "", ""},
        ToMcsCase{"HexWords", "-12", "AABBCCDD\naabbccdd\n", bytes({0xDD, 0xCC, 0xBB, 0xAA, 0xDD, 0xCC, 0xBB, 0xAA})},
        ToMcsCase{"HexWordAtEndOfFile", "-12", "-- words\r\n01234567\t89abcdef",
                  bytes({0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89})},
        ToMcsCase{"DecimalWords", "-14", "4294967295 -1 4294967296 12abc\n", kFF12 + bytes({0x0C, 0, 0, 0})},
        ToMcsCase{"DecimalWordAtEndOfFile", "-14", "4294967295 -1 4294967296 12abc", kFF12 + bytes({0x0C, 0, 0, 0})},
        ToMcsCase{"NegativeWords", "-14", "- 5\n-2147483648 -\n",
                  bytes({0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0, 0, 0, 0})},
        ToMcsCase{"NegativeWordAtEndOfFile", "-14", "-5", bytes({0xFB, 0xFF, 0xFF, 0xFF})},
        ToMcsCase{"NoWords", "-14", "-- nothing\n", ""}),
    [](const ::testing::TestParamInfo<ToMcsCase>& info) { return std::string(info.param.name); });

// Checks the exact text of the records, the console and the log. 40 values of one byte make a full
// record of 32 and a second of 8 at address 0x20.
TEST(NumbersToMcs, RecordsConsoleAndLog) {
  e2e::TempDir dir;
  std::string text;
  for (int i = 0; i < 40; ++i) text += std::to_string(i) + (i % 8 == 7 ? "\n" : " ");
  dir.write("in.txt", text);
  e2e::RunResult run = runPromwork(dir, {"-4", "-i", "in.txt", "-o", "out.mcs", "-l", "run.log"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("out.mcs"),
            ":020000020000FC\n"
            ":20000000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FF0\n"
            ":080020002021222324252627BC\n"
            ":00000001FF\n");
  // The address noted is one past the last byte: 40 bytes end at 0x27 and the note says 0x28. The
  // note is 32 characters long and filled up with 47 spaces to 79, so that it covers whatever
  // stood on the line before the carriage return.
  EXPECT_EQ(console(run), kStart + "\nConverting unsigned byte file [in.txt] to MCS format [out.mcs]\r" +
                              "- max MCS byte addr [0x00000028]" + std::string(47, ' ') + "\n \n" +
                              "Elapsed clock time = N seconds\n");
  // The log gets the heading and the elapsed time but not the progress note, which is rewritten in
  // place on the console. Dates are masked, as they change from run to run.
  EXPECT_EQ(e2e::maskDates(dir.read("run.log")),
            kStart + "\nConverting unsigned byte file [in.txt] to MCS format [out.mcs]\n " + kElapsed);

  // The lowest byte of a word goes to the lowest address, so DDCCBBAA is stored as AA BB CC DD.
  // This reuses both file names, which also shows that an existing out.mcs is replaced.
  dir.write("in.txt", "DDCCBBAA\n");
  run = runPromwork(dir, {"-d", "-12", "-i", "in.txt", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.read("out.mcs"), ":020000020000FC\n:04000000AABBCCDDEE\n:00000001FF\n");
  EXPECT_TRUE(e2e::startsWith(console(run),
                              kStart + "\nConverting unsigned 32-bit hex file [in.txt] to MCS file [out.mcs]\n\r"));
}

// Length is checked before the characters: 0x12345678 has ten characters and is refused for its
// length although it holds an x, while 1234567G has eight and is refused for the G. The message
// quotes the token in lower case, the position after it as typed. The line is the one the reader
// has reached: a token followed directly by a line end is reported one line further on, one
// followed by a space on its own line.
TEST(NumbersToMcs, HexFormatErrors) {
  const struct {
    std::string text;
    std::string report;
  } cases[] = {
      {"0x12345678\n",
       "Error  : Hex input [0x12345678]: must be 32 bits (8 hex chars)\n[in.txt: line 2]:[0x12345678]\n"},
      {"AABBCCDD ABCDEF\n", "Error  : Hex input [abcdef]: must be 32 bits (8 hex chars)\n[in.txt: line 2]:[ABCDEF]\n"},
      {"1234567G 00000000\n", "Error  : [1234567g]: data must use hex chars only\n[in.txt: line 1]:[1234567G]\n"},
      {"-12345678", "Error  : Hex input [-]: must be 32 bits (8 hex chars)\n[in.txt: line 1]:[-]\n"},
      {"AABBCCDD\n123456789",
       "Error  : Hex input [123456789]: must be 32 bits (8 hex chars)\n[in.txt: line 2]:[123456789]\n"},
  };
  for (const auto& c : cases) {
    // A new directory for each case, so no out.mcs of an earlier case is there when the next one
    // runs.
    e2e::TempDir dir;
    dir.write("in.txt", c.text);
    e2e::RunResult run = runPromwork(dir, {"-12", "-i", "in.txt", "-o", "out.mcs"});
    EXPECT_EQ(run.status, 1) << c.text;
    EXPECT_EQ(console(run),
              kStart + "\nConverting unsigned 32-bit hex file [in.txt] to MCS file [out.mcs]\n" + c.report + kStopped)
        << c.text;
  }
}

// Line counting must hold over many lines with remarks, tabs and CR LF, which counts as one line
// end. After 3000 lines come an empty one, 3001, and the bad token on 3002; its own line end has
// been read when the error is raised, hence 3003.
TEST(NumbersToMcs, ErrorLineAfterManyPlainLines) {
  e2e::TempDir dir;
  std::string text;
  for (int i = 0; i < 3000; ++i) text += i % 2 ? "01234567 89ABCDEF\r\n" : "\t76543210  -- remark\n";
  dir.write("in.txt", text + "\n12345\n");
  e2e::RunResult run = runPromwork(dir, {"-12", "-i", "in.txt", "-o", "out.mcs"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(
      console(run).find("Error  : Hex input [12345]: must be 32 bits (8 hex chars)\n[in.txt: line 3003]:[12345]\n"),
      std::string::npos);
}

// A stop on bad input keeps the records of the blocks read before it: the
// output is the start of what the good part alone converts to, every full
// record but the last, which waits for a byte that never comes.
TEST(NumbersToMcs, StopKeepsTheRecordsReadBeforeIt) {
  e2e::TempDir dir;
  std::string good;
  char line[32];
  for (unsigned i = 0; i < 3000; ++i) {
    // Each line holds two words, one in upper and one in lower case, thus 8 bytes of output. The
    // product wraps around in unsigned arithmetic, which is well defined.
    std::snprintf(line, sizeof line, "%08X %08x\n", i * 0x01010101u, ~i);
    good += line;
  }
  dir.write("good.txt", good);
  dir.write("bad.txt", good + "12345\n");
  ASSERT_EQ(runPromwork(dir, {"-12", "-i", "good.txt", "-o", "good.mcs"}).status, 0);
  EXPECT_EQ(runPromwork(dir, {"-12", "-i", "bad.txt", "-o", "bad.mcs"}).status, 1);
  const std::size_t dataBytes = 3000 * 8;
  ASSERT_NE(dataBytes % promwork::kReadBlockBytes, 0u);  // the bad token lies in a block of its own
  // Counts the records that whole blocks fill, less the one still held back. If a block were 4096
  // bytes, 24000 bytes would hold five of them, 20480 bytes or 640 records, of which 639 are
  // written. The formula relies on the whole blocks adding up to a multiple of 32 bytes.
  const std::size_t records = dataBytes / promwork::kReadBlockBytes * promwork::kReadBlockBytes / 32 - 1;
  const std::string all = dir.read("good.mcs");
  std::size_t end = 0;
  // Each pass moves end just behind the next line end, so it finishes at the length of the
  // expected prefix. One page record is enough, as 24000 bytes stay below the 65536 of a page.
  for (std::size_t n = 0; n < 1 + records; ++n) end = all.find('\n', end) + 1;  // the page record, then data
  EXPECT_TRUE(dir.read("bad.mcs") == all.substr(0, end));
}

// The block readers against the tokenizer itself, on text that mixes plain
// numbers with everything the tokenizer treats specially, across many
// blocks and buffer refills.
class BlockReaders : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so each has its own session; the channels below
  // are opened from it, and stops and console text are observed through it.
  inproc::Session session{promwork::promworkProfile()};

  // The bytes the tokens of `text` stand for, read token by token.
  Bytes viaTokens(const std::string& text, int numberFormat, std::int32_t& line) {
    tf::ChannelPtr channel = session.inputChannel(text);
    Bytes out;
    while (!channel->eof()) {
      tf::xParseData(*channel, 2);
      // At the end of the text, a white space token means that nothing was left to read. A number
      // that runs right up to the end also leaves eof() true but is of another kind, so it must
      // still be converted before the loop ends.
      if (channel->eof() && channel->tokenKind() == tf::kSpace) break;
      std::uint32_t value = 0;
      const std::string& token = channel->token();
      // The sign of numberFormat selects the reading throughout this fixture: negative for decimal
      // bytes, 0 for hex words, positive for decimal words.
      if (numberFormat < 0) {
        out.push_back(static_cast<std::uint8_t>(tf::parseDecimal(token)));
        continue;
      }
      if (numberFormat == 0) {
        // std::stoul throws on a token without hex digits, so text for this format may hold hex
        // words and remarks but no other words.
        value = static_cast<std::uint32_t>(std::stoul(token, nullptr, 16));
      } else if (token == "-") {
        // The minus is a token by itself, so the magnitude is in the next one. It is capped at
        // 2147483648, making -2147483648 the lowest result; if no digits follow, strtoull gives 0
        // and the word is zero.
        tf::xParseData(*channel, 2);
        unsigned long long magnitude = std::strtoull(channel->token().c_str(), nullptr, 10);
        value = static_cast<std::uint32_t>(-static_cast<std::int64_t>(std::min(magnitude, 2147483648ull)));
      } else {
        // strtoull returns its largest value when the digits overflow 64 bits, and the minimum
        // then brings that down to FFFFFFFF, as it does for anything from 4294967296 up.
        value = static_cast<std::uint32_t>(
            std::min<unsigned long long>(std::strtoull(token.c_str(), nullptr, 10), 0xFFFFFFFFull));
      }
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    }
    line = channel->line();
    return out;
  }

  // Reads the same text through the block readers. They return 1 as long as they deliver data and
  // set count to the bytes delivered, so only that part of the buffer is appended; the last block
  // is usually shorter.
  Bytes viaBlocks(const std::string& text, int numberFormat, std::int32_t& line) {
    tf::ChannelPtr channel = session.inputChannel(text);
    promwork::McsRecord block;
    block.count = 4096;
    block.data.assign(4096, 0);
    Bytes out;
    while ((numberFormat < 0 ? promwork::readDecBlock(*channel, block)
                             : promwork::readLongBlock(*channel, block, numberFormat)) == 1)
      out.insert(out.end(), block.data.begin(), block.data.begin() + block.count);
    line = channel->line();
    return out;
  }

  // Requires equal bytes and an equal final line number, since error messages depend on the line.
  // The sizes are compared first, so that a difference in length shows as two numbers instead of a
  // bare false.
  void expectSame(const std::string& text, int numberFormat) {
    std::int32_t tokenLine = 0, blockLine = 0;
    Bytes expected = viaTokens(text, numberFormat, tokenLine);
    Bytes actual = viaBlocks(text, numberFormat, blockLine);
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected);
    EXPECT_EQ(blockLine, tokenLine);
  }
};

// Builds at least 300000 characters of numbers and special tokens. The seed is fixed, so two calls
// with the same format differ only in the token appended when lineEndAtEnd is false; when it is
// true the text ends with whichever separator came last, not necessarily a line end.
std::string mixedText(int numberFormat, bool lineEndAtEnd) {
  std::mt19937 random(11);
  const char* separators[] = {" ", "\n", "\r\n", "\t", "  \n\n", "\f", "\v"};
  std::string text;
  char word[32];
  while (text.size() < 300000) {
    unsigned pick = random() % 100;
    if (numberFormat == 0) {
      // Exactly eight digits each time, because the hex reader refuses any other length; only the
      // case of the letters varies.
      std::snprintf(word, sizeof word, pick % 2 ? "%08X" : "%08x", static_cast<unsigned>(random()));
      text += word;
      if (pick < 3) text += " -- remark 12 ab";
    } else if (pick < 70) {
      text += std::to_string(random() % (pick < 35 ? 256u : 4294967295u));
    } else if (pick < 75) {
      text += std::to_string(random()) + std::to_string(random()) + std::to_string(random());  // beyond 32 bits
    } else if (pick < 80) {
      text += "- ";
      text += std::to_string(random() % 1000);
    } else if (pick < 84) {
      text += '-';
      text += std::to_string(random() % 1000);
    } else if (pick < 88) {
      text += std::to_string(random() % 100) + "ab_" + std::to_string(random() % 10);
    } else if (pick < 91) {
      // The separator drawn next may be a plain space, in which case the remark runs on and
      // swallows the numbers behind it. Both readers have to skip the same ones.
      text += "-- remark 12 34";
    } else if (pick < 94) {
      text += std::to_string(random() % 100) + "." + std::to_string(random() % 100);
    } else if (pick < 97) {
      text += "word";
    } else {
      text += std::string(30, '7');  // longer than a 64-bit number
    }
    // The 7 has to match the number of separators above.
    text += separators[random() % 7];
  }
  // Ends the text inside a token, so the last number is closed by the end of the input and not by
  // a separator.
  if (!lineEndAtEnd) text += numberFormat == 0 ? "0A0B0C0D" : "1234567";
  return text;
}

TEST_F(BlockReaders, DecimalBytesMatchTheTokenizer) {
  expectSame(mixedText(1, true), -1);
  expectSame(mixedText(1, false), -1);
}

TEST_F(BlockReaders, DecimalWordsMatchTheTokenizer) {
  expectSame(mixedText(1, true), 1);
  expectSame(mixedText(1, false), 1);
}

// Uses the hex form of the mixed text, as the decimal form has tokens that are not hex words of
// eight digits.
TEST_F(BlockReaders, HexWordsMatchTheTokenizer) {
  expectSame(mixedText(0, true), 0);
  expectSame(mixedText(0, false), 0);
}

// The number readers with their token scan and with the tokenizer alone
// leave every block and the channel's whole reading state alike: text with
// everything the tokenizer treats specially, tokens across buffer refills,
// blocks that end at every kind of token, and inputs that end on a token or
// on white space.
TEST_F(BlockReaders, TokenScanLeavesTheChannelAsTheTokenizer) {
  // Each text is read in all three formats, also where it does not fit: "12 x 7" is no valid hex
  // input, and then the two paths must stop in the same way.
  std::vector<std::string> texts = {"",
                                    " \n ",
                                    "1 2 3",
                                    "1 2 3 ",
                                    "1 2 3\n\n",
                                    "12 x 7",
                                    "255 256 -- remark 7\n 8",
                                    "1,2;3",
                                    "DEADBEEF 0123abcd\nfFfFfFfF  12345678 x",
                                    "deadbeef 12345678\r\n",
                                    "4294967295 4294967296 -5 - 7 99999999999999999999 0",
                                    "7\v8\f9\t10\r\n11"};
  for (int numberFormat : {-1, 0, 1}) {
    texts.push_back(mixedText(numberFormat, true));
    texts.push_back(mixedText(numberFormat, false));
  }
  std::string many;  // runs of plain tokens over several buffer refills
  for (int i = 0; i < 6000; ++i) many += std::to_string(i * 7919 % 1000) + (i % 9 == 0 ? "\n" : " ");
  texts.push_back(many);
  std::string hexWords;
  for (int i = 0; i < 3000; ++i) hexWords += std::string(i % 3 == 0 ? "0A0b0C0d" : "FEDCBA98") + (i % 5 ? " " : "\n");
  texts.push_back(hexWords);
  for (const std::string& text : texts)
    for (int numberFormat : {-1, 0, 1})
      for (std::int32_t blockSize : {1, 4, 7, 64, 4096}) {
        // A block of 7 remains for words: it has room for one and three bytes left over.
        if (numberFormat >= 0 && blockSize < 4) continue;  // no room for a word
        std::string scanned, tokenized;
        const auto read = [&](promwork::TokenPath path, std::string& steps) {
          tf::ChannelPtr channel = session.inputChannel(text);
          // The console text grows over all reads of the session, so its length is noted here and
          // only what this read adds is compared.
          const std::size_t seen = session.console().size();
          const int status =
              session.stopStatus([&] { number_paths::readBlocks(*channel, numberFormat, blockSize, path, steps); });
          std::string console = session.console().substr(seen);
          // The time of the stop may differ between the two reads, so the text is cut there. If
          // nothing was stopped, find() gives npos and the minimum turns that into the size, which
          // erases nothing.
          console.erase(std::min(console.find("stopped at "), console.size()));  // the date
          steps += "status " + std::to_string(status) + "\n" + console;
        };
        read(promwork::TokenPath::Scan, scanned);
        read(promwork::TokenPath::Tokenizer, tokenized);
        ASSERT_EQ(scanned, tokenized) << "format " << numberFormat << " block " << blockSize << " text\n" << text;
      }
}

// 4097 values fill one block of 4096 and leave one value for a second; the call after that returns
// 0. A short block is thus still reported with 1.
TEST_F(BlockReaders, BlockCountsAndTheEnd) {
  std::string text;
  for (int i = 0; i < 4097; ++i) text += "1\n";
  tf::ChannelPtr channel = session.inputChannel(text);
  promwork::McsRecord block;
  block.count = 4096;
  block.data.assign(4096, 0);
  ASSERT_EQ(promwork::readDecBlock(*channel, block), 1);
  EXPECT_EQ(block.count, 4096);
  ASSERT_EQ(promwork::readDecBlock(*channel, block), 1);
  EXPECT_EQ(block.count, 1);
  EXPECT_EQ(promwork::readDecBlock(*channel, block), 0);

  channel = session.inputChannel("1 2 3 4 5");
  // The short block above lowered count, so the full room has to be set again before the buffer is
  // reused.
  block.count = 4096;
  ASSERT_EQ(promwork::readLongBlock(*channel, block, 1), 1);
  // The count is in bytes, not words: five values of four bytes each.
  EXPECT_EQ(block.count, 20);
  EXPECT_EQ(promwork::readLongBlock(*channel, block, 1), 0);
}

TEST_F(BlockReaders, LineNumberStaysAtItsLargestValue) {
  tf::ChannelPtr channel = session.inputChannel("1\n2\n3\n", "tall.txt");
  // One below the largest 32-bit signed value. The first line end reaches 2147483647, and the
  // other two must leave it there instead of wrapping to a negative number, while all three values
  // are still read.
  tf::CharReaderTesting::setLine(*channel, 2147483646);
  promwork::McsRecord block;
  block.count = 4096;
  block.data.assign(4096, 0);
  ASSERT_EQ(promwork::readDecBlock(*channel, block), 1);
  EXPECT_EQ(block.count, 3);
  EXPECT_EQ(channel->line(), 2147483647);
}

TEST(NumberText, DecimalAndHexDigitsOfEdgeValues) {
  // Powers of ten and the numbers just below them are where the count of digits changes; the last
  // three are the limits of signed and unsigned 32-bit values.
  std::vector<std::uint32_t> values = {0,         1,          9,          10,         99,         100,
                                       999,       1000,       9999,       10000,      99999,      100000,
                                       999999,    1000000,    9999999,    10000000,   99999999,   100000000,
                                       999999999, 1000000000, 0x7FFFFFFF, 0x80000000, 4294967295u};
  std::mt19937 random(3);
  // Shifting by 0 to 31 bits spreads the values over all lengths; unshifted random numbers would
  // nearly all have nine or ten digits.
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<std::uint32_t>(random()) >> (random() % 32));
  for (std::uint32_t value : values) {
    char text[24];
    // The functions return the end of what they wrote, and the text is taken up to there. A
    // position skipped within it would show as '#' in the comparison.
    std::memset(text, '#', sizeof text);
    char* end = promwork::putDecimal(text, value);
    EXPECT_EQ(std::string(text, end), std::to_string(value));
    end = promwork::putHex8(text, value);
    char expected[16];
    std::snprintf(expected, sizeof expected, "%08X", static_cast<unsigned>(value));
    EXPECT_EQ(std::string(text, end), expected);
  }
}

// The low digits of many values at once, in both forms, spell each value:
// edge values in every lane, random values, and every value of each
// four-digit half.
TEST(NumberText, LowDigitsOfManyValuesSpellEachValue) {
  std::vector<std::uint32_t> values = {0,          1,          9,           99,          100,
                                       9999,       10000,      99999999,    100000000,   199999999,
                                       1000000000, 2147483647, 2147483648u, 4099999999u, 4294967295u};
  std::mt19937 random(5);
  for (int i = 0; i < 4000; ++i) values.push_back(static_cast<std::uint32_t>(random()) >> (random() % 32));
  for (std::uint32_t half = 0; half < 10000; ++half) {
    // Puts the same four digits in both halves: 1234 * 10001 is 12341234. The value after it,
    // 4200001234 for the same half, has digits above the low eight and zeros in between, which
    // must not be lost.
    values.push_back(half * 10001);
    values.push_back(4200000000u + half);
  }
  while (values.size() % 4 != 0) values.push_back(0);
  for (std::size_t k = 0; k < values.size(); ++k) {
    // Each value in each lane once: a window of four starting at every k.
    std::uint32_t four[4];
    // The index wraps around, so the last windows take their remaining values from the front and
    // each value passes through all four lanes.
    for (std::size_t j = 0; j < 4; ++j) four[j] = values[(k + j) % values.size()];
    std::uint64_t fast[4], plain[4];
    // The two results are not compared with each other; each must lead putDecimal() to the right
    // text.
    tf::lowDigitCharsOf(four, 4, fast);
    tf::scalar::lowDigitCharsOf(four, 4, plain);
    for (std::size_t j = 0; j < 4; ++j) {
      char text[24];
      char* end = promwork::putDecimal(text, four[j], fast[j]);
      ASSERT_EQ(std::string(text, end), std::to_string(four[j]));
      end = promwork::putDecimal(text, four[j], plain[j]);
      ASSERT_EQ(std::string(text, end), std::to_string(four[j]));
    }
  }
}

TEST(ByteCounter, RefusesToWrap) {
  inproc::Session session(promwork::promworkProfile());
  tf::ChannelPtr channel = session.inputChannel("", "big.mcs");
  // 47 below the largest 32-bit signed value, so the first addition lands exactly on the limit and
  // is accepted. One byte more stops the run and leaves the count as it was.
  std::int32_t count = 2147483600;
  promwork::addByteCount(count, 47, *channel);
  EXPECT_EQ(count, 2147483647);
  EXPECT_EQ(session.stopStatus([&] { promwork::addByteCount(count, 1, *channel); }), 1);
  EXPECT_EQ(count, 2147483647);
  // The message is looked for in two pieces, leaving open what stands between the bracket and the
  // file name.
  EXPECT_NE(session.console().find("(promwork) ["), std::string::npos);
  EXPECT_NE(session.console().find("big.mcs] holds more than 2147483647 bytes\n"), std::string::npos);
}

}  // namespace
