/*
 * Checks the reading side of promwork on MCS text: single records, their checksums and addresses,
 * the byte count, the byte stream and the rewriting of records. Inputs go through an in-process
 * session as channels, and a test looks at the returned values, the exit status of a stop and the
 * console text. The earlier tests pin fixed results worked out by hand. The later ones feed the
 * same text, partly generated from fixed seeds, to two ways of reading and demand equal
 * transcripts. Such a comparison shows only that the two ways agree, so a rule changed in both at
 * once has to be caught by the fixed results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/run_context.h"
#include "e2e.h"
#include "inprocess.h"
#include "mcs_text.h"
#include "promwork/assemble/bitcount.h"
#include "promwork/convert/rewrite.h"
#include "promwork/mcs/bytestream.h"
#include "promwork/mcs/record.h"
#include "promwork/mcs/writer.h"
#include "promwork/run.h"
#include "record_paths.h"

namespace {

using promwork::McsRecord;

// Bundles a session with one input channel made from a string. The session is declared before the
// channel because the channel is created from it; members are initialized in that order and
// destroyed in reverse, so the channel goes first.
struct Reader {
  inproc::Session session{promwork::promworkProfile()};
  tf::ChannelPtr channel;
  explicit Reader(const std::string& text) : channel(session.inputChannel(text, "in.mcs")) {}
  std::string console() { return e2e::maskDates(session.console()); }
  // The console without the dates of its stop lines, the input named in.mcs.
  std::string neutralConsole() {
    // The dates are taken out rather than masked as in console(). Each pass of the loop below
    // searches from the start again, so it ends only because the replacement does not itself
    // contain the path.
    std::string text = record_paths::withoutDates(session.console());
    const std::string& path = channel->path;
    for (std::size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), "in.mcs");
    return text;
  }
};

TEST(McsChecksum, HeaderAndData) {
  // The checksum is the two's complement of the low byte of the sum: 0x01 gives 0x100 - 0x01 =
  // 0xFF, and 02+00+00+02+00+00 = 0x04 gives 0xFC. With neither header nor record the sum is empty
  // and the result 0.
  EXPECT_EQ(promwork::mcsChecksum("00000001", nullptr), 0xFF);
  EXPECT_EQ(promwork::mcsChecksum("020000020000", nullptr), 0xFC);
  EXPECT_EQ(promwork::mcsChecksum(nullptr, nullptr), 0);
  McsRecord record;
  record.count = 3;
  // Four bytes are stored but count is 3, so 0x99 must stay out of the sum: 0x03 + 0x00 + 0x11 +
  // 0x22 = 0x36, and 0x100 - 0x36 = 0xCA.
  record.data = {0x00, 0x11, 0x22, 0x99};
  EXPECT_EQ(promwork::mcsChecksum("03000000", &record), 0xCA);
}

TEST(McsChecksum, BadHeaderStops) {
  inproc::Session session(promwork::promworkProfile());
  // An odd number of digits and a character that is no hex digit both end the program with status
  // 1. The session turns that stop into a return value, so the second call can still run and the
  // console then holds both messages.
  EXPECT_EQ(session.stopStatus([] { promwork::mcsChecksum("000", nullptr); }), 1);
  EXPECT_EQ(session.stopStatus([] { promwork::mcsChecksum("0G", nullptr); }), 1);
  std::string console = e2e::maskDates(session.console());
  EXPECT_NE(console.find("Incomplete byte [000]\n"), std::string::npos);
  EXPECT_NE(console.find("\nUnknown hex value [G]\n"), std::string::npos);
}

TEST(ReadMcsRecord, PlainAndSpreadRecordsReadAlike) {
  const std::string plain = ":10000000000102030405060708090A0B0C0D0E0F78\n";
  // Holds the same digits as the plain text, with the count, the data and even the two checksum
  // digits split by blanks and line breaks, and some letters in lower case. The checksum is 0x78
  // in both: the count 0x10 plus the data sum 0x78 is 0x88, and 0x100 - 0x88 = 0x78.
  const std::string spread = "-- comment\n  :1 0 0000 00\n00010203 04050607\n08090a0b0c0d0e0f\n7\n8";
  for (const std::string& text : {plain, spread}) {
    Reader reader(text);
    McsRecord record;
    ASSERT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 1) << text;
    EXPECT_EQ(record.count, 16);
    EXPECT_EQ(record.address, 0);
    EXPECT_EQ(record.type, 0);
    EXPECT_EQ(record.checksum, 0x78);
    ASSERT_EQ(record.data.size(), 16u);
    EXPECT_EQ(record.data[15], 0x0F);
    // After a record the channel's current text is the colon alone, not the digits; the error
    // reports below show the same [:] as their location text.
    EXPECT_EQ(reader.channel->text(), ":");
    EXPECT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 0);
    EXPECT_EQ(reader.console(), "");
  }
}

TEST(ReadMcsRecord, ManyRecordsAcrossBufferBoundaries) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += ":0100000001FE" + std::string(i % 3 == 0 ? "\r\n" : " ");
  Reader reader(text);
  McsRecord record;
  int n = 0;
  while (promwork::readMcsRecord(*reader.channel, record, {}) == 1) {
    ASSERT_EQ(record.data[0], 1);
    ++n;
  }
  EXPECT_EQ(n, 5000);
  EXPECT_EQ(reader.channel->line(), 1667 + 1);
}

TEST(ReadMcsRecord, ChecksumMismatchIsReportedAndRepaired) {
  // With the test on, a mismatch is no error: the call still returns 1, reports the line and puts
  // the computed value in the record. For 00 00 00 01 that is 0xFF in place of the 00 read. With
  // the test off, the 00 is kept and nothing is printed.
  for (int test : {1, 0}) {
    Reader reader("\n\n:0000000100\n");
    McsRecord record;
    ASSERT_EQ(promwork::readMcsRecord(*reader.channel, record, {.checksumTest = test == 1}), 1);
    if (test == 1) {
      EXPECT_EQ(record.checksum, 0xFF);
      EXPECT_EQ(reader.console(), "\n[Line 3]: Checksum mismatch: Specified [00] != Computed [FF]\n");
    } else {
      EXPECT_EQ(record.checksum, 0x00);
      EXPECT_EQ(reader.console(), "");
    }
  }
}

TEST(ReadMcsRecord, ExtendedAddressRecords) {
  Reader reader(":020000040001F9\n:00000001ff");
  McsRecord record;
  ASSERT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 1);
  EXPECT_EQ(record.extValue, 1);
  EXPECT_EQ(record.type, 4);
  ASSERT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 1);
  EXPECT_EQ(record.type, 1);
  EXPECT_EQ(record.extValue, 1);  // kept until the next type 02 or 04
  EXPECT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 0);
}

TEST(ReadMcsRecord, ZeroCountLeavesDataAlone) {
  // A count of 0 is still a full record and returns 1, so a caller must look at count before
  // touching data, which here has no element at all.
  Reader reader(":0000000000\n");
  McsRecord record;
  ASSERT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 1);
  EXPECT_EQ(record.count, 0);
  EXPECT_TRUE(record.data.empty());
}

TEST(ReadMcsRecord, EmptyAndCommentOnlyFiles) {
  for (const char* text : {"", "\n\n", "-- only a remark\n  -- another\n"}) {
    Reader reader(text);
    McsRecord record;
    EXPECT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 0) << text;
  }
}

TEST(ReadMcsRecord, WordAtTheVeryEndEndsTheFile) {
  // The same word with a line end after it is an error, as the cases of the next test show. Only a
  // word that runs right up to the end of the input is taken as the end.
  Reader reader(":00000001FF\nend");
  McsRecord record;
  ASSERT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 1);
  EXPECT_EQ(promwork::readMcsRecord(*reader.channel, record, {}), 0);
}

TEST(ReadMcsRecord, Errors) {
  struct Case {
    std::string text;
    std::string report;
  } cases[] = {
      {"Hello\n", "Error  : Invalid char [hello]; may not be an MCS file\n[in.mcs: line 2]:[Hello]\n"},
      {":00000001FF\nend\n", "Error  : Invalid char [end]; may not be an MCS file\n[in.mcs: line 3]:[end]\n"},
      {"-x\n", "Error  : Invalid char [-]; may not be an MCS file\n[in.mcs: line 1]:[-]\n"},
      {":0G000000", "Error  : Invalid input file\n[in.mcs: line 1]:[:]\n"},
      {":0100000", "Error  : Invalid input file\n[in.mcs: line 1]:[:]\n"},
      {":01000000", "Error  : \nUnknown hex value [ ]\n[in.mcs: line 1]:[:]\n"},
      {":010000000Z", "Error  : \nUnknown hex value [Z]\n[in.mcs: line 1]:[:]\n"},
      {":0100000401FA\n", "Error  : Rec type must have 2 data bytes\n[in.mcs: line 1]:[:]\n"},
      {":01000000AA", "Error  : Invalid input file\n[in.mcs: line 1]:[:]\n"},
  };
  for (const Case& c : cases) {
    Reader reader(c.text);
    McsRecord record;
    // Reads until the stop, because some cases begin with a good record and fail only on a later
    // call. If no stop came, the loop would end at the return value 0 and the status check would
    // fail.
    int status = reader.session.stopStatus([&] {
      while (promwork::readMcsRecord(*reader.channel, record, {}) == 1) {
      }
    });
    EXPECT_EQ(status, 1) << c.text;
    std::string expected = c.report + "*** Program stopped at <DATE>\n\n";
    std::string console = reader.console();
    // The location line names the channel's full path.
    std::string path = reader.channel->path;
    for (std::size_t at; (at = console.find(path)) != std::string::npos;) console.replace(at, path.size(), "in.mcs");
    EXPECT_EQ(console, expected) << c.text;
  }
}

// Expects the fast way's account of reading `input` to be the reference
// way's, showing the two around the first difference when it is not.
void expectAlike(const std::string& fast, const std::string& reference, const std::string& input,
                 const std::string& ways) {
  // The four-iterator form of mismatch ends at the shorter string, so `at` is never past the end
  // of either one. Both substr calls below rely on that, since substr throws for a start beyond
  // the size. If one string is a prefix of the other, `at` is the length of the shorter.
  const auto at = static_cast<std::size_t>(
      std::mismatch(fast.begin(), fast.end(), reference.begin(), reference.end()).first - fast.begin());
  const std::size_t from = at < 200 ? 0 : at - 200;
  // Comparing inside EXPECT_TRUE keeps the failure message to the excerpts given here; EXPECT_EQ
  // would print both strings, which can run to hundreds of thousands of characters.
  EXPECT_TRUE(fast == reference) << input.substr(0, 80) << "\n"
                                 << ways << "\n--- fast:\n"
                                 << fast.substr(from, 400) << "\n--- reference:\n"
                                 << reference.substr(from, 400);
}

// MCS text of many records, each as the writer lays it out or with blanks,
// comments and line breaks in odd places, some with a wrong checksum, long
// enough to cross the channel's buffer more than once.
std::string mixedRecords(unsigned seed) {
  std::mt19937 random(seed);
  // The sequence of mt19937 is fixed by the C++ standard while the standard distributions are not,
  // so the plain remainder gives the same draws for a seed with any library. The slight bias
  // towards small numbers does not matter here.
  auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  const char* separators[] = {"\n", "\r\n", " ", "\t", "", "  -- note\n", "\n\n\n", "\v\f"};
  const int types[] = {0, 0, 0, 0, 1, 2, 3, 4, 5};
  std::string text;
  while (text.size() < 150000) {
    int type = types[pick(9)];
    // Types 2 and 4 must carry exactly two data bytes, or the reader stops with an error and the
    // rest of the text goes unread. For the other types a third of the counts spread over 0 to 255
    // and the rest stay within 0 to 32.
    unsigned count = type == 2 || type == 4 ? 2 : pick(3) == 0 ? pick(256) : pick(33);
    std::vector<std::uint8_t> data(count);
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
    char line[promwork::kMaxRecordLine];
    // One record in eight gets a random checksum, which may be right by chance; -1 leaves it to
    // the writer to compute.
    int checksum = pick(8) == 0 ? static_cast<int>(pick(256)) : -1;
    std::string record(
        line, promwork::formatRecordLine(line, static_cast<std::uint8_t>(count), static_cast<std::uint16_t>(random()),
                                         static_cast<std::uint8_t>(type), data.data(), checksum) -
                  1);
    // The position runs from 1 to size - 1, so the break falls after the colon and before the last
    // digit. It can split the two digits of a byte, which the general reader accepts.
    if (pick(6) == 0) record.insert(1 + pick(static_cast<unsigned>(record.size() - 1)), pick(2) ? " " : "\n ");
    if (pick(5) == 0)
      for (char& c : record) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    text += record;
    text += separators[pick(8)];
  }
  return text;
}

// Reads `text` record by record, the fast path on or off; the steps, the
// exit status and the console (with neutral dates and file name).
std::string readSteps(const std::string& text, bool plain, bool checksumTest) {
  // The steps live outside the lambda, so the records read before a stop take part in the
  // comparison together with the status and the console.
  Reader reader(text);
  std::string steps;
  int status = reader.session.stopStatus(
      [&] { record_paths::readRecords(*reader.channel, {.checksumTest = checksumTest, .plainPath = plain}, steps); });
  return steps + "status " + std::to_string(status) + "\n" + reader.neutralConsole();
}

TEST(ReadMcsRecord, FastPathReadsLikeTheGeneralReader) {
  // Short inputs around the points where a fast path has to agree with the general reader: blanks
  // inside a record, text or a comment right after the checksum, a missing last line end, a cut in
  // the header or before the checksum, and bad digits late in a long record. The last one has
  // checksum 77 where 78 is right, with CR LF line ends.
  std::vector<std::string> inputs = {
      "",
      "  \n\r\n",
      ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n",
      ":10000000000102030405060708090A0B0C0D0E0F78",
      "-- comment\n  :1 0 0000 00\n00010203 04050607\n08090a0b0c0d0e0f\n7\n8",
      "\n\n:0000000100\n:00000001ff",
      ":020000040001F9\n:0100000401FA\n",
      ":00000001FF\nend",
      ":00000001FF\nend\n",
      ":00000001FF -- the end\n",
      ":00000001FF-x",
      ":0100000",
      ":01000000AA",
      ":010000000Z",
      "\n:0G000000",
      ":0000000\n1FF\n:00000001FF",
      "Hello\n",
      // Bad digits near the end of a long record, and text right after it.
      ":10000000000102030405060708090A0B0C0D0EXF78\n:00000001FF\n",
      ":10000000000102030405060708090A0B0C0D0E0F7G\n:00000001FF\n",
      ":10000000000102030405060708090a0b0c0d0e0f78ZZZZ\n",
      ":10000000000102030405060708090A0B0C0D0E0F77\r\n:00000001FF\r\n",
  };
  for (unsigned seed = 1; seed <= 3; ++seed) inputs.push_back(mixedRecords(seed));
  std::string big;  // the same record across every offset of the buffer
  for (int i = 0; i < 5000; ++i) big += ":0100000001FE" + std::string(static_cast<std::size_t>(i % 4), ' ') + "\n";
  inputs.push_back(big);
  // Records of 16 bytes, CR LF and LF, past the end of the first read block.
  std::string longer;
  for (int i = 0; i < 8000; ++i) {
    std::uint8_t bytes[16];
    for (int k = 0; k < 16; ++k) bytes[k] = static_cast<std::uint8_t>(i * 7 + k * 13);
    char line[promwork::kMaxRecordLine];
    // The cast wraps the address after 4096 records, as 16 * 4096 = 0x10000. That does no harm
    // here, since records are read one by one without comparing their addresses.
    std::size_t n = promwork::formatRecordLine(line, 16, static_cast<std::uint16_t>(16 * i), 0, bytes);
    longer += std::string(line, n - 1) + (i % 3 == 0 ? "\r\n" : "\n");
  }
  inputs.push_back(longer + ":00000001FF\n");
  for (const std::string& text : inputs)
    for (bool checksumTest : {true, false}) {
      expectAlike(readSteps(text, true, checksumTest), readSteps(text, false, checksumTest), text,
                  "fast path / general reader");
    }
}

// A data record of `count` bytes of `value` at `offset`.
std::string dataRecord(int count, int offset, int value = 0) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count), static_cast<std::uint8_t>(value));
  char line[promwork::kMaxRecordLine];
  // The writer's length includes a closing character, which n - 1 drops so that callers choose the
  // line end. The casts keep the low 8 bits of the count and the low 16 of the offset, so a count
  // has to be within 0 to 255.
  std::size_t n = promwork::formatRecordLine(line, static_cast<std::uint8_t>(count), static_cast<std::uint16_t>(offset),
                                             0, bytes.data());
  return std::string(line, n - 1);
}

TEST(CountMcsBytes, CountsFromZeroWithGaps) {
  // The count is one past the highest address, gaps included, starting from address 0. A lone
  // 16-byte record at 0x100 gives 256 + 16 = 272 with one warning. Segment 0x1000 and upper
  // address 1 each add 0x10000, so one byte at offset 0 gives 0x20001. Records after the
  // end-of-file record are not counted, and types 3 and 5 change nothing.
  struct Case {
    std::string text;
    std::int32_t bytes;
    int gapWarnings;
  } cases[] = {
      {mcs_text::lines({":020000020000FC", dataRecord(32, 0), dataRecord(32, 0x20), ":00000001FF"}), 64, 0},
      {mcs_text::lines({dataRecord(16, 0x100)}), 272, 1},
      {mcs_text::lines({dataRecord(16, 0), dataRecord(16, 0x20)}), 48, 1},
      {mcs_text::lines({":00000001FF", dataRecord(16, 0)}), 0, 0},
      {mcs_text::lines({":020000021000EC", ":020000040001F9", dataRecord(1, 0)}), 0x20001, 1},
      {mcs_text::lines({":03000003000000FA", ":0400000500000000F7", dataRecord(2, 0)}), 2, 0},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    Reader reader(c.text);
    EXPECT_EQ(promwork::countMcsBytes(*reader.channel, {}), c.bytes) << c.text;
    std::string console = reader.console();
    int warnings = 0;
    // Moving on by one character after each hit lets find reach the next warning instead of the
    // same one.
    for (std::size_t at = 0; (at = console.find("Warning: Data gap", at)) != std::string::npos; ++at) ++warnings;
    EXPECT_EQ(warnings, c.gapWarnings) << c.text;
  }
}

TEST(CountMcsBytes, GapWarningText) {
  Reader reader(mcs_text::lines({dataRecord(16, 0x100)}));
  promwork::countMcsBytes(*reader.channel, {});
  // Both ends of the reported range are inclusive: the first byte is at 0x100, so the last
  // unspecified one is 0xFF.
  EXPECT_NE(reader.console().find("Warning: Data gap (bytes at addr [0x0 -> 0xFF] unspecified)\n"), std::string::npos);
}

TEST(CountMcsBytes, OverlapAndInvalidTypeStop) {
  // The second record starts at 0 where 4 would be the next free address, so it is an overlap and
  // not a gap. Type 6 stops the count, whereas the byte stream tested below passes over such a
  // record.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {mcs_text::lines({dataRecord(4, 0), dataRecord(4, 0)}), "Error  : Overlapping bytes starting at hex addr [0]\n"},
      {mcs_text::lines({":00000006FA"}), "Error  : Invalid record type [6]\n"},
  };
  for (const Case& c : cases) {
    Reader reader(c.text);
    EXPECT_EQ(reader.session.stopStatus([&] { promwork::countMcsBytes(*reader.channel, {}); }), 1);
    EXPECT_NE(reader.console().find(c.message), std::string::npos) << reader.console();
  }
}

// The position is read after each byte is taken, so absAddress is the address of that very byte
// and not of the next one.
std::vector<std::pair<int, int>> streamBytes(promwork::McsByteStream& stream) {
  std::vector<std::pair<int, int>> out;
  std::uint8_t byte = 0;
  while (stream.getMcsByte(byte) == 1) out.emplace_back(byte, stream.position().absAddress);
  return out;
}

TEST(GetMcsByte, DeliversBytesInRecordOrderWithAddresses) {
  // The two bases add up: 0x10000 from the segment, 0x10000 from the upper address and offset 0x20
  // make 0x20020. The type 6 record and the empty data record yield no byte and do not end the
  // stream, but the end-of-file record does, so the byte 5 is never delivered.
  Reader reader(mcs_text::lines({":020000021000EC", ":020000040001F9", dataRecord(2, 0x20, 7), ":00000006FA",
                                 ":0000000000", dataRecord(1, 0, 9), ":00000001FF", dataRecord(1, 0, 5)}));
  std::vector<std::pair<int, int>> expected = {{7, 0x20020}, {7, 0x20021}, {9, 0x20000}};
  {
    promwork::McsByteStream stream(*reader.channel, {});
    EXPECT_EQ(streamBytes(stream), expected);
    std::uint8_t byte = 0;
    EXPECT_EQ(stream.getMcsByte(byte), 0);  // finished for good
    EXPECT_EQ(stream.position().more, 0);
  }
  tf::reopenChannel(*reader.channel, "r");
  promwork::McsByteStream again(*reader.channel, {});  // a new stream starts afresh
  EXPECT_EQ(streamBytes(again), expected);
}

TEST(GetMcsByte, EmptyFileGivesNoByte) {
  Reader reader("");
  promwork::McsByteStream stream(*reader.channel, {});
  EXPECT_TRUE(streamBytes(stream).empty());
}

TEST(GetMcsByte, TheEndOfTheInputWithoutAnEndRecordReadsOnNextTime) {
  // Two channels over one file, the second a record longer: at the end of
  // the shorter one the stream still delivers, and reads on when called.
  inproc::Session session(promwork::promworkProfile());
  tf::ChannelPtr input = session.inputChannel(dataRecord(2, 0x10, 3) + "\n", "in.mcs");
  promwork::McsByteStream stream(*input, {});
  EXPECT_EQ(streamBytes(stream).size(), 2u);
  // Running out of input leaves `more` at 1, unlike the end-of-file record, which sets it to 0 and
  // finishes the stream. That is why this same stream delivers again once its channel is reopened.
  EXPECT_EQ(stream.position().more, 1);
  std::uint8_t byte = 0;
  EXPECT_EQ(stream.getMcsByte(byte), 0);  // read again, the channel still at its end
  tf::reopenChannel(*input, "r");
  std::vector<std::pair<int, int>> again = {{3, 0x10}, {3, 0x11}};
  EXPECT_EQ(streamBytes(stream), again);
}

TEST(McsAddressState, RecordsSetTheBasesAndAddressesWrap) {
  // A type 2 value counts times 16, a type 4 value times 65536, and both are added to the offset
  // modulo 2^32. For the wrap: 0xFFFF0000 + 0xFFFF0 + 0xFFFF = 0x1000FFFEF, which leaves
  // 0x000FFFEF. A new value replaces only the earlier one of its own type.
  struct Case {
    std::vector<std::pair<int, int>> records;  // type, value
    std::uint16_t offset;
    std::uint32_t absolute;
  } cases[] = {
      {{}, 0x1234, 0x1234},
      {{{2, 0x1000}}, 0x0010, 0x10010},
      {{{4, 0x0001}}, 0xFFFF, 0x1FFFF},
      {{{2, 0x1000}, {4, 0x0002}}, 0x0001, 0x30001},
      {{{2, 0x1000}, {2, 0x0000}}, 0x0005, 0x5},                         // the last segment wins
      {{{4, 0xFFFF}, {2, 0xFFFF}}, 0xFFFF, 0x000FFFEFu},                 // 32-bit wrap
      {{{4, 0x0003}, {0, 0x7777}, {1, 0}, {3, 9}, {5, 9}}, 0, 0x30000},  // other types change nothing
  };
  for (const Case& c : cases) {
    promwork::McsAddressState state;
    for (auto [type, value] : c.records) {
      McsRecord record;
      record.type = type;
      // Set for the other types too, because a record that is reused keeps its extValue from an
      // earlier type 2 or 4. apply has to go by the type and ignore the leftover.
      record.extValue = value;
      state.apply(record);
    }
    EXPECT_EQ(state.absolute(c.offset), c.absolute) << c.records.size() << " records, offset " << c.offset;
  }
}

TEST(GetMcsBytes, HandsOutTheRestOfARecordWithItsAddress) {
  inproc::Session session(promwork::promworkProfile());
  std::string text = mcs_text::record(0, 0x10, {1, 2, 3}) + "\n" + mcs_text::record(0, 0x40, {4, 5}) + "\n" +
                     mcs_text::record(1, 0, {}) + "\n" + mcs_text::record(0, 0, {6}) + "\n";
  tf::ChannelPtr input = session.inputChannel(text, "in.mcs");
  promwork::McsByteStream stream(*input, {});
  std::uint8_t first = 0;
  ASSERT_EQ(stream.getMcsByte(first), 1);
  EXPECT_EQ(first, 1);
  const std::uint8_t* bytes = nullptr;
  // One byte of the three is already taken, so this gives the remaining two. absAddress then names
  // the last byte handed out, 0x10 + 2 = 0x12, while firstAddress, checked after the next call,
  // names the first.
  ASSERT_EQ(stream.getMcsBytes(bytes), 2);
  EXPECT_EQ(bytes[0], 2);
  EXPECT_EQ(bytes[1], 3);
  EXPECT_EQ(stream.position().absAddress, 0x12);
  ASSERT_EQ(stream.getMcsBytes(bytes), 2);
  EXPECT_EQ(bytes[0], 4);
  EXPECT_EQ(stream.position().absAddress, 0x41);
  EXPECT_EQ(stream.firstAddress(), 0x40u);
  EXPECT_EQ(stream.getMcsBytes(bytes), 0);  // the end-of-file record
  EXPECT_EQ(stream.getMcsBytes(bytes), 0);
}

// MCS text of data records with the extended address records between
// them, in runs that follow on, across 64 KiB and with gaps, ending in the
// end-of-file record: every byte has an address of its own.
std::string addressedRecords(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  std::string text;
  unsigned offset = pick(0x10000);
  while (text.size() < 100000) {
    // An extended address record moves the base while the offset runs on, so a stream that mixed
    // up its base with another's would deliver wrong addresses from here on.
    if (pick(40) == 0) {
      const int type = pick(2) == 0 ? 2 : 4;
      text += mcs_text::record(type, 0, {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())});
    } else {
      if (pick(20) == 0) offset = pick(0x10000);
      const int count = pick(4) == 0 ? static_cast<int>(pick(256)) : 16;
      text += dataRecord(count, static_cast<int>(offset), static_cast<int>(random() & 0xFF));
      // Wraps at 64 KiB as the 16-bit address field does. A record may itself start just below the
      // limit and run across it.
      offset = (offset + static_cast<unsigned>(count)) & 0xFFFF;
    }
    text += pick(3) == 0 ? "\r\n" : "\n";
  }
  return text + ":00000001FF\n";
}

using AddressedBytes = std::vector<std::pair<int, std::uint32_t>>;

// Takes the next hand-out of a stream, a byte or a run of records as
// `way` picks, into `out` with the address of each byte; false at the end.
bool takeFrom(promwork::McsByteStream& stream, unsigned way, AddressedBytes& out) {
  if (way % 4 == 0) {
    std::uint8_t byte = 0;
    if (stream.getMcsByte(byte) != 1) return false;
    out.emplace_back(byte, static_cast<std::uint32_t>(stream.position().absAddress));
    return true;
  }
  // The index way % 4 - 1 cannot fall below zero, as remainder 0 has returned above. The
  // remainders 1, 2 and 3 pick the run limits 0, 40 and unlimited.
  const std::size_t limits[] = {0, 40, promwork::kAnyRunLength};
  const std::uint8_t* bytes = nullptr;
  const std::int32_t n = stream.getMcsBytes(bytes, limits[way % 4 - 1]);
  // absAddress is the address of the last of them.
  const std::uint32_t first =
      static_cast<std::uint32_t>(stream.position().absAddress) - static_cast<std::uint32_t>(n) + 1u;
  // Two bytes ending at 0x41 give a first address of 0x41 - 2 + 1 = 0x40. The sum is done unsigned
  // because type 4 records can push addresses past the range of a signed 32-bit number. At the end
  // n is 0 and the loop does not run.
  for (std::int32_t i = 0; i < n; ++i) out.emplace_back(bytes[i], first + static_cast<std::uint32_t>(i));
  // A hand-out of no bytes counts as the end, so the stream has to pass over empty data records by
  // itself; otherwise reading would break off early and the comparison would fail.
  return n > 0;
}

TEST(McsByteStream, TwoStreamsReadSideBySideAsEachAlone) {
  inproc::Session session(promwork::promworkProfile());
  const std::string texts[2] = {addressedRecords(1), addressedRecords(2)};
  AddressedBytes alone[2];
  for (int k = 0; k < 2; ++k) {
    tf::ChannelPtr input = session.inputChannel(texts[k], "alone" + std::to_string(k) + ".mcs");
    promwork::McsByteStream stream(*input, {});
    while (takeFrom(stream, 0, alone[k])) {
    }
    // Guards the comparison below: with few bytes, or with two equal lists, streams that disturbed
    // each other could still pass.
    ASSERT_GT(alone[k].size(), 40000u);
  }
  ASSERT_NE(alone[0], alone[1]);
  // Each step takes from one stream or the other, a byte or a run at a time.
  std::mt19937 random(7);
  tf::ChannelPtr inputs[2] = {session.inputChannel(texts[0], "a.mcs"), session.inputChannel(texts[1], "b.mcs")};
  // Each stream refers to its channel, so the channels are declared first and outlive the streams.
  promwork::McsByteStream streams[2] = {{*inputs[0], {}}, {*inputs[1], {}}};
  AddressedBytes together[2];
  for (bool more[2] = {true, true}; more[0] || more[1];) {
    // Picks at random while both streams have bytes, then stays with the one left, so both are
    // read to their ends.
    const unsigned k = more[0] && more[1] ? random() % 2 : more[0] ? 0 : 1;
    more[k] = takeFrom(streams[k], static_cast<unsigned>(random()), together[k]);
  }
  EXPECT_TRUE(together[0] == alone[0]);
  EXPECT_TRUE(together[1] == alone[1]);
  EXPECT_EQ(session.console(), "");
}

// MCS text of data records that mostly follow on from each other, with
// the breaks a run of them must stop at: other record types, gaps, records
// that go back, cross 64 KiB or have a wrong checksum, line ends other than
// LF and CR LF, blanks and comments, lower case, records across the
// channel's buffer.
std::string followingRecords(unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
  const char* oddSeparators[] = {" \n", "\n\n", "\r\r\n", "  -- note\n", "\t", ""};
  std::string text;
  unsigned offset = 0;
  while (text.size() < 200000) {
    // One record in forty draws its type from 0 to 5 and the rest are data, which leaves long
    // stretches that can be read as one run.
    int type = pick(40) == 0 ? static_cast<int>(pick(6)) : 0;
    unsigned count = type == 2 || type == 4 ? 2 : pick(8) == 0 ? pick(256) : pick(5) == 0 ? pick(33) : 16;
    if (pick(30) == 0) offset = pick(0x10000);
    // Goes back by up to 63 bytes, which makes records overlap. The minimum keeps the unsigned
    // offset from wrapping below zero.
    if (pick(50) == 0) offset -= std::min(offset, pick(64));
    std::vector<std::uint8_t> data(count);
    for (std::uint8_t& byte : data) byte = static_cast<std::uint8_t>(random());
    char line[promwork::kMaxRecordLine];
    int checksum = pick(60) == 0 ? static_cast<int>(pick(256)) : -1;
    std::string record(line, promwork::formatRecordLine(line, static_cast<std::uint8_t>(count),
                                                        static_cast<std::uint16_t>(type == 0 ? offset : 0),
                                                        static_cast<std::uint8_t>(type), data.data(), checksum) -
                                 1);
    if (pick(40) == 0)
      for (char& c : record) c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    // Only data records take up addresses; after another type the next data record still follows
    // on from the last one, though the run between them is broken.
    if (type == 0) offset = (offset + count) & 0xFFFF;
    text += record;
    text += pick(30) == 0 ? oddSeparators[pick(6)] : pick(3) == 0 ? "\r\n" : "\n";
  }
  return text;
}

// The byte stream and the byte count of `text` with runs of records (the
// fast path on) or without, the limit of the runs as given; with the exit
// status and the console.
std::string readInRuns(const std::string& text, bool plain, std::size_t runLimit, bool checksumTest) {
  Reader reader(text);
  const promwork::ReaderOptions options{.checksumTest = checksumTest, .plainPath = plain};
  std::string steps;
  int status = reader.session.stopStatus([&] { record_paths::readStream(*reader.channel, options, runLimit, steps); });
  // The count needs the text from the start, whether the stream read to the end or stopped on the
  // way.
  tf::reopenChannel(*reader.channel, "r");
  // Keeps both statuses in one number: a stop in the stream only gives 10, in the count only 1, in
  // both 11. The count line is added only if countMcsBytes returns.
  status = status * 10 + reader.session.stopStatus([&] {
    steps += "count " + std::to_string(promwork::countMcsBytes(*reader.channel, options)) + "\n";
  });
  return steps + "status " + std::to_string(status) + "\n" + reader.neutralConsole();
}

TEST(ReadDataRun, RunsReadLikeRecordByRecord) {
  // Hand-made breaks for a run: an end-of-file record, an offset that wraps from 0xFFF0 to 0
  // without an extended address record, an empty line between records, a last record without a
  // line end, and one cut off after its header, as substr(0, 9) keeps the colon and eight digits.
  std::vector<std::string> inputs = {
      "",
      mcs_text::lines({dataRecord(16, 0), dataRecord(16, 0x10), dataRecord(16, 0x20), ":00000001FF"}),
      mcs_text::lines({dataRecord(16, 0xFFE0), dataRecord(16, 0xFFF0), dataRecord(16, 0), dataRecord(8, 0x10)}),
      mcs_text::lines({dataRecord(16, 0), dataRecord(16, 0x10)}) + "\n\n" + dataRecord(16, 0x20),
      dataRecord(4, 0) + "\n" + dataRecord(4, 4),  // no line end at the end
      dataRecord(4, 0) + "\n" + dataRecord(4, 4).substr(0, 9),
  };
  for (unsigned seed = 1; seed <= 4; ++seed) inputs.push_back(followingRecords(seed));
  for (const std::string& text : inputs)
    for (std::size_t runLimit : {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{100000}})
      for (bool checksumTest : {true, false}) {
        // The limits in the loop go from 0 and 1, below the size of a 16-byte record, over 40,
        // which is no multiple of it, to 100000, which lets runs grow long.
        expectAlike(readInRuns(text, true, runLimit, checksumTest), readInRuns(text, false, runLimit, checksumTest),
                    text, "in runs / record by record, limit " + std::to_string(runLimit));
      }
}

// The checksum rewrite and the bit reversal of `text`, which read the
// plain data records in runs (the fast path on) or one at a time: the
// output, the exit status and the console.
std::string rewriteInRuns(const std::string& text, bool plain, bool reverse, bool checksumTest) {
  Reader reader(text);
  const promwork::ReaderOptions options{.checksumTest = checksumTest, .plainPath = plain};
  tf::ChannelPtr output = reader.session.outputChannel("out.mcs");
  int status = reader.session.stopStatus([&] {
    if (reverse) promwork::reverseMcsBytes(reader.channel.get(), *output, options);
    else promwork::recalcMcsChecksums(reader.channel.get(), *output, options);
  });
  // The output is closed before its text is fetched, so that buffered characters are written out.
  // This happens after a stop too, and the part written by then is compared as well.
  tf::closeChannel(*output);
  return reader.session.outputText(*output) + "status " + std::to_string(status) + "\n" + reader.neutralConsole();
}

TEST(ReadDataRecords, RewritesInRunsLikeRecordByRecord) {
  // Covers data after the end-of-file record, plain text after the last record, and a record cut
  // in the middle of a byte: 20 characters are the colon, eight header digits and eleven data
  // digits.
  std::vector<std::string> inputs = {
      mcs_text::lines({dataRecord(16, 0), dataRecord(16, 0x10), ":00000001FF", dataRecord(4, 0)}),
      mcs_text::lines({dataRecord(16, 0), dataRecord(16, 0x10)}) + "tail text\n",
      mcs_text::lines({dataRecord(16, 0), dataRecord(16, 0x10), dataRecord(16, 0x20).substr(0, 20)}),
  };
  for (unsigned seed = 1; seed <= 2; ++seed) {
    inputs.push_back(followingRecords(seed));
    inputs.push_back(mixedRecords(seed));
  }
  for (const std::string& text : inputs)
    for (bool reverse : {false, true})
      for (bool checksumTest : {true, false}) {
        expectAlike(rewriteInRuns(text, true, reverse, checksumTest), rewriteInRuns(text, false, reverse, checksumTest),
                    text, "in runs / record by record");
      }
}

TEST(ReadDataRun, ALimitReachedInARunIsReportedAtItsRecord) {
  // The bit count stops at its byte limit in the record that passes it,
  // which a run must leave to be read alone.
  std::vector<std::string> lines;
  for (int i = 0; i < 100; ++i) lines.push_back(dataRecord(16, 16 * i));
  const std::string text = mcs_text::lines(lines);
  std::string reports[2];
  // The flag doubles as the index, so reports[0] comes from the general reader and reports[1] from
  // the fast path.
  for (bool plain : {false, true}) {
    Reader reader(text);
    EXPECT_EQ(
        reader.session.stopStatus([&] { promwork::countMcsBits(*reader.channel, {.plainPath = plain}, true, 1000); }),
        1);
    reports[plain] = reader.neutralConsole();
  }
  // With 16 bytes to a line, 62 records hold 992 bytes and the 63rd reaches 1008, past the limit
  // of 1000. A run that swallowed later records before the check would report a higher line.
  EXPECT_NE(reports[1].find("[in.mcs: line 63]"), std::string::npos) << reports[1];
  EXPECT_EQ(reports[1], reports[0]);
}

}  // namespace
