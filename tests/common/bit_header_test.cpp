// The BIT header reader on synthetic files built here: the fields in any
// order or left out, lengths that match or not, headers cut short or
// malformed, and files that only look like BIT files.
#include "common/bit_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bit_file.h"

namespace {

using bit_file::dataLength;
using bit_file::field;
using bit_file::start;
using bit_file::text;
using Kind = tf::BitHeaderRead::Kind;

// Hands the reader the whole file as one piece, so the number of bytes given and the file size are
// the same. The view points into `file`, which has to outlive the call.
tf::BitHeaderRead readAll(const std::string& file) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  return tf::readBitHeader({bytes, file.size()}, file.size());
}

// In the order of the keys 'a', 'b', 'c', 'd', whatever their order in the file. A field that is
// left out is an empty optional, while one that is there without text is an empty string:
// StringsShowPrintableText expects "" for a 'c' of length 0.
struct Fields {
  std::optional<std::string> design, part, date, time;
};

// The defaults let a case stop at the last value that matters to it. A raw binary leaves `matches`
// false and gives its whole size as dataBytes, such as 18 for a preamble that is not accepted and
// a data length field, 13 + 5.
struct HeaderCase {
  const char* name;
  std::string file;
  Kind kind;
  Fields fields = {};
  // What the 'e' field claims, which need not agree with dataBytes, the bytes that really follow
  // the header. The claim is kept as it stands even when the file is shorter: 0xFFFFFFFF with no
  // data at all is still a header.
  std::uint32_t dataLength = 0;
  std::uint64_t headerBytes = 0;
  std::uint64_t dataBytes = 0;
  bool matches = false;
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class Headers : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(Headers, FieldsAndLengths) {
  const HeaderCase& c = GetParam();
  const tf::BitHeaderRead read = readAll(c.file);
  ASSERT_EQ(read.kind, c.kind) << read.error.problem;
  EXPECT_EQ(read.dataBytes, c.dataBytes);
  // Checked for raw binaries too. An empty file has 0 data bytes and no length field, and it must
  // not count as a match of 0 with 0.
  EXPECT_EQ(read.lengthMatches(), c.matches);
  // A raw binary has no header, so the fields below are compared for BIT files only.
  if (c.kind != Kind::Header) return;
  EXPECT_EQ(read.header.design, c.fields.design);
  EXPECT_EQ(read.header.part, c.fields.part);
  EXPECT_EQ(read.header.date, c.fields.date);
  EXPECT_EQ(read.header.time, c.fields.time);
  EXPECT_EQ(read.header.dataLength, c.dataLength);
  EXPECT_EQ(read.header.headerBytes, c.headerBytes);
}

// The header of bit_file::file() with its default fields takes 13 + 26 +
// 12 + 14 + 12 + 5 = 82 bytes.
INSTANTIATE_TEST_SUITE_P(
    BitHeader, Headers,
    ::testing::Values(
        HeaderCase{"UsualOrder",
                   bit_file::file("DATA"),
                   Kind::Header,
                   {"counter_demo;rev=0x001", "demo-p40", "2026/12/17", "10:11:12"},
                   4,
                   82,
                   4,
                   true},
        HeaderCase{"AnyOrder",
                   start() + text('d', "T") + text('b', "P") + text('a', "D") + text('c', "C") + dataLength(2) + "xy",
                   Kind::Header,
                   {"D", "P", "C", "T"},
                   2,
                   13 + 4 * 5 + 5,
                   2,
                   true},
        HeaderCase{"OnlyTheDataLength", start() + dataLength(0), Kind::Header, {}, 0, 18, 0, true},
        HeaderCase{"DesignAndTimeOnly",
                   start() + text('a', "top") + text('d', "1:2") + dataLength(3) + "abc",
                   Kind::Header,
                   {"top", std::nullopt, std::nullopt, "1:2"},
                   3,
                   13 + 7 + 7 + 5,
                   3,
                   true},
        HeaderCase{
            "LengthSaysMore", start() + dataLength(100) + std::string(50, 'x'), Kind::Header, {}, 100, 18, 50, false},
        HeaderCase{"LengthSaysLess", start() + dataLength(1) + "two", Kind::Header, {}, 1, 18, 3, false},
        HeaderCase{"LengthPastFourGiB", start() + dataLength(0xFFFFFFFFu), Kind::Header, {}, 0xFFFFFFFFu, 18, 0, false},
        // Strings end at their first NUL; other bytes outside 0x20 to 0x7E read as '?'.
        HeaderCase{"StringsShowPrintableText",
                   start() + field('a', std::string("ab\x01\xE9z\0junk", 9)) + field('b', "no NUL") + field('c', "") +
                       field('d', std::string("\0", 1)) + dataLength(0),
                   Kind::Header,
                   {"ab??z", "no NUL", "", ""},
                   0,
                   13 + 12 + 9 + 3 + 4 + 5,
                   0,
                   true},
        HeaderCase{"LongestField",
                   start() + field('a', std::string(0xFFFE, 'n') + std::string(1, '\0')) + dataLength(1) + "z",
                   Kind::Header,
                   {std::string(0xFFFE, 'n'), std::nullopt, std::nullopt, std::nullopt},
                   1,
                   13 + 3 + 0xFFFF + 5,
                   1,
                   true},
        // Only a whole preamble makes a BIT file; anything else is a raw binary.
        HeaderCase{"Empty", "", Kind::Raw, {}, 0, 0, 0},
        HeaderCase{"LengthOfAnotherPreamble",
                   std::string("\x00\x09"
                               "demo.bit\x00\x00\x01",
                               13) +
                       dataLength(0),
                   Kind::Raw,
                   {},
                   0,
                   0,
                   18},
        HeaderCase{"PreambleWithOneBitWrong",
                   std::string("\x00\x09\x0F\xF0\x0F\xF0\x0F\xF0\x0F\xF1\x00\x00\x01", 13) + dataLength(0),
                   Kind::Raw,
                   {},
                   0,
                   0,
                   18},
        HeaderCase{"ShorterThanThePreamble", start().substr(0, 10), Kind::Raw, {}, 0, 0, 10},
        HeaderCase{"BitReversedBitstream", std::string("\xFF\xFF\x55\x99\xAA\x66", 6), Kind::Raw, {}, 0, 0, 6}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// `offset` is where the broken piece starts, while the problem text may also name the place where
// the file ends. `cutShort` tells a file that stops too early from one with a wrong byte in it.
struct BrokenCase {
  const char* name;
  std::string file;
  std::uint64_t offset;
  bool cutShort;
  std::string problem;
};

void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class Broken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(Broken, NamesTheOffset) {
  const BrokenCase& c = GetParam();
  const tf::BitHeaderRead read = readAll(c.file);
  ASSERT_EQ(read.kind, Kind::Broken);
  EXPECT_EQ(read.error.offset, c.offset);
  EXPECT_EQ(read.error.cutShort, c.cutShort);
  EXPECT_EQ(read.error.problem, c.problem);
  // A broken header gives no place where the data could start, so no data bytes are counted, even
  // with 1000 bytes after the bad field.
  EXPECT_EQ(read.dataBytes, 0u);
}

// The offsets are sums of the pieces before the broken one. In KeyTwice, 13 bytes up to the first
// key and two fields of 5 put the second 'b' at 23. A field's size counts its key and its length
// as well: in HugeFieldLength 1 + 2 + 65535 = 65538, in a file of 13 + 3 + 1000 = 1016 bytes. In
// EndsInTheDataLength the field starts at 13 + 5 = 18 and 3 of its 5 bytes are there, so the file
// ends at 21.
INSTANTIATE_TEST_SUITE_P(
    BitHeader, Broken,
    ::testing::Values(BrokenCase{"EndsInZeroOne", start().substr(0, 12), 11, true,
                                 "00 01 after the preamble runs past the end of the file at offset 12 (0xC)"},
                      BrokenCase{"EndsAfterZeroOne", start(), 13, true,
                                 "the file ends where a field key should come (no data length field)"},
                      BrokenCase{"EndsInALength", start() + text('a', "top") + std::string("b\x00", 2), 20, true,
                                 "the length of field 'b' runs past the end of the file at offset 22 (0x16)"},
                      BrokenCase{"EndsInAString", start() + text('a', "top").substr(0, 5), 13, true,
                                 "field 'a' of 7 bytes runs past the end of the file at offset 18 (0x12)"},
                      BrokenCase{"EndsBeforeTheDataLength", start() + text('a', "top") + text('b', "p"), 25, true,
                                 "the file ends where a field key should come (no data length field)"},
                      BrokenCase{
                          "EndsInTheDataLength", start() + text('c', "d") + dataLength(7).substr(0, 3), 18, true,
                          "field 'e' (the data length, 5 bytes) runs past the end of the file at offset 21 (0x15)"},
                      BrokenCase{"HugeFieldLength", start() + "a\xFF\xFF" + std::string(1000, 'x'), 13, true,
                                 "field 'a' of 65538 bytes runs past the end of the file at offset 1016 (0x3F8)"},
                      BrokenCase{"NotZeroOne", start().substr(0, 11) + std::string("\x00\x02", 2) + dataLength(0), 11,
                                 false, "00 01 expected after the preamble, found 00 02"},
                      BrokenCase{"UnknownKey", start() + text('a', "x") + "z" + dataLength(0), 18, false,
                                 "unknown field key 0x7A ('z')"},
                      BrokenCase{"UnprintableKey", start() + std::string(1, '\0') + dataLength(0), 13, false,
                                 "unknown field key 0x00"},
                      BrokenCase{"KeyTwice", start() + text('b', "p") + text('a', "x") + text('b', "q") + dataLength(0),
                                 23, false, "field 'b' comes a second time"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

// Every cut of a whole header lands in one of its pieces: the error names
// the start of that piece, and the file itself is never read past its end.
TEST(BitHeader, EveryCutIsCutShortAtThePieceItFallsIn) {
  const std::string whole = bit_file::file("");
  // The pieces: the 00 01 at 11, the fields at 13, 39, 51, 65, 77.
  const std::vector<std::uint64_t> pieces = {11, 13, 39, 51, 65, 77};
  // Starts at 11 because a shorter file lacks part of the preamble and is a raw binary, not a
  // broken header. It stops before the full 82 bytes, which make a whole header with no data.
  for (std::size_t cut = 11; cut < whole.size(); ++cut) {
    const std::string file = whole.substr(0, cut);
    // Exact-size copy: a read past the end is caught by the sanitizers.
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    // Called directly and not through readAll, whose std::string keeps a terminating NUL behind
    // its last byte; reading one byte too far would go unnoticed there.
    const tf::BitHeaderRead read = tf::readBitHeader(bytes, bytes.size());
    ASSERT_EQ(read.kind, Kind::Broken) << cut;
    EXPECT_TRUE(read.error.cutShort) << cut;
    std::uint64_t expected = 0;
    // The last start at or before the cut wins, so the list has to stay in ascending order. A cut
    // at 38 falls in the field from 13; a cut at 39 leaves that field whole and the error names
    // 39, where the next key is missing.
    for (std::uint64_t piece : pieces)
      if (piece <= cut) expected = piece;
    EXPECT_EQ(read.error.offset, expected) << cut;
  }
}

// The flag picks between "cut short" and "malformed". The offset is given in decimal and in
// upper-case hex without leading zeros, so 42 reads 0x2A and 11 reads 0xB.
TEST(BitHeader, ErrorText) {
  EXPECT_EQ(tf::describeBitHeaderError({0x2A, true, "what"}), "BIT header cut short at offset 42 (0x2A): what");
  EXPECT_EQ(tf::describeBitHeaderError({11, false, "what"}), "BIT header malformed at offset 11 (0xB): what");
}

}  // namespace
