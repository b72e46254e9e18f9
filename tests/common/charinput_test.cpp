#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/charinput.h"
#include "common/messages.h"
#include "inprocess.h"
#include "reader_testing.h"
#include "test_profiles.h"

namespace {

using testing_profiles::bitsTool;

struct Token {
  int kind;
  std::string token;
  std::string text;
  bool operator==(const Token&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Token& t) {
  return os << "{" << t.kind << ",'" << t.token << "','" << t.text << "'}";
}

// Every token of the input up to its end, as mode 2 delivers them.
std::vector<Token> tokens(const std::string& input) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel(input);
  std::vector<Token> out;
  while (!channel->eof()) {
    tf::xParseData(*channel, 2);
    if (channel->eof() && channel->tokenKind() == tf::kSpace) break;
    out.push_back({channel->tokenKind(), channel->token(), channel->text()});
  }
  return out;
}

TEST(Tokenizer, Cases) {
  struct Case {
    std::string input;
    std::vector<Token> expected;
  } cases[] = {
      {"ABC def", {{1, "abc", "ABC"}, {1, "def", "def"}}},
      {"0x1F ", {{1, "0x1f", "0x1F"}}},
      {"123 ", {{0, "123", "123"}}},
      {"-- a remark\n12\n", {{0, "12", "12"}}},
      {"-5", {{2, "-", "-"}, {0, "5", "5"}}},
      {"12ab_3,x", {{1, "12ab_3", "12ab_3"}, {2, ",", ","}, {1, "x", "x"}}},
      {"3.5\n", {{0, "3", "3"}, {2, ".", "."}, {0, "5", "5"}}},
      {"_a1 \x01", {{1, "_a1", "_a1"}, {4, "\x01", "\x01"}}},
      {"last", {{1, "last", "last"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.input), c.expected) << c.input;
}

TEST(Tokenizer, WhiteSpaceTokensInMode3) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel("a b");
  tf::xParseData(*channel, 3);
  EXPECT_EQ(channel->token(), "a");
  tf::xParseData(*channel, 3);
  EXPECT_EQ(channel->tokenKind(), tf::kSpace);
  EXPECT_EQ(channel->token(), " ");
}

TEST(Tokenizer, LastTokenStaysAtTheEnd) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel("7 word");
  tf::xParseData(*channel, 2);
  tf::xParseData(*channel, 2);
  EXPECT_TRUE(channel->eof());
  EXPECT_EQ(channel->token(), "word");
  tf::xParseData(*channel, 2);
  EXPECT_EQ(channel->token(), "word");
}

TEST(Tokenizer, LongWordsAndNumbers) {
  for (std::size_t length : {197u, 198u}) {
    inproc::Session session(bitsTool());
    tf::ChannelPtr channel = session.inputChannel(std::string(length, 'w') + " ");
    int status = session.stopStatus([&] { tf::xParseData(*channel, 2); });
    EXPECT_EQ(status, length == 197 ? -1 : 1);
    if (status == 1) {
      EXPECT_NE(session.console().find("Error  : xParseData bufsize err [198]"), std::string::npos);
    }
  }
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel(std::string(199, '9') + " ");
  EXPECT_EQ(session.stopStatus([&] { tf::xParseData(*channel, 2); }), 1);
  EXPECT_NE(session.console().find("Error  : xParseNumData err [199]"), std::string::npos);
}

TEST(GetDPChar, EndReadsAsOneBlankThenStops) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel("a\r\rb\n");
  std::string seen;
  while (!channel->eof()) {
    tf::getDPChar(*channel, 1);
    seen += static_cast<char>(channel->ch());
  }
  EXPECT_EQ(seen, "ab ");
  EXPECT_EQ(channel->line(), 2);
  EXPECT_EQ(session.stopStatus([&] { tf::getDPChar(*channel, 0); }), 1);
  EXPECT_NE(session.console().find("EOF_dp\n"), std::string::npos);
}

TEST(GetDPChar, PushBackDeliversTheCharacterAgain) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel("xy");
  tf::getDPChar(*channel, 0);
  tf::pushBack(*channel);
  tf::getDPChar(*channel, 0);
  EXPECT_EQ(channel->ch(), 'x');
  tf::getDPChar(*channel, 0);
  EXPECT_EQ(channel->ch(), 'y');
}

TEST(ReadFileChar, SkipsSpaceAndStopsAfterTheEnd) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel(" q");
  EXPECT_EQ(tf::readFileChar(*channel, 1), 'q');
  EXPECT_EQ(tf::readFileChar(*channel, 1), -1);
  EXPECT_EQ(session.stopStatus([&] { tf::readFileChar(*channel, 1); }), 1);
  EXPECT_NE(session.console().find("EOF\n"), std::string::npos);
}

TEST(XStrCopy, AbsentSourceLeavesDestination) {
  std::string destination = "keep";
  tf::xStrCopy(destination, nullptr);
  EXPECT_EQ(destination, "keep");
  tf::xStrCopy(destination, "new");
  EXPECT_EQ(destination, "new");
}

}  // namespace

namespace {

TEST(GetDPChar, LineNumberStaysAtItsLargestValue) {
  inproc::Session session(testing_profiles::bitsTool());
  tf::ChannelPtr channel = session.inputChannel("\n\n");
  tf::CharReaderTesting::setLine(*channel, INT32_MAX - 1);
  tf::getDPChar(*channel, 0);
  tf::getDPChar(*channel, 0);
  EXPECT_EQ(channel->line(), INT32_MAX);
}

}  // namespace

namespace {

// A scan over blanks and a punctuation token leaves the channel as the
// tokenizer does over the same text.
TEST(Scan, EndsLikeTheTokenizer) {
  for (const char* text : {":x", "  :x", "\n\r\n\t:x", " \n :x"}) {
    inproc::Session session(testing_profiles::bitsTool());
    tf::ChannelPtr scanned = session.inputChannel(text);
    tf::ChannelPtr parsed = session.inputChannel(text);
    tf::ScanWindow window = tf::beginScan(*scanned, 1);
    std::string bytes(window.bytes, window.size);
    std::size_t colon = bytes.find(':');
    tf::endScan(*scanned, colon + 1, ':', std::count(bytes.begin(), bytes.begin() + colon, '\n'), tf::kPunct, ":");
    tf::xParseData(*parsed, 2);
    for (tf::Channel* channel : {scanned.get(), parsed.get()}) {
      EXPECT_EQ(channel->text(), ":") << text;
      EXPECT_EQ(channel->token(), ":") << text;
      EXPECT_EQ(channel->tokenKind(), tf::kPunct) << text;
      EXPECT_FALSE(channel->pushedBack()) << text;
    }
    EXPECT_EQ(scanned->line(), parsed->line()) << text;
    EXPECT_EQ(scanned->ch(), parsed->ch()) << text;
    tf::getDPChar(*scanned, 0);
    EXPECT_EQ(scanned->ch(), 'x') << text;
  }
}

TEST(Scan, DropsAPushedBackBlankAndKeepsTheLineCountAtItsLargest) {
  inproc::Session session(testing_profiles::bitsTool());
  tf::ChannelPtr channel = session.inputChannel("ab\nc\n\n");
  tf::xParseData(*channel, 2);  // "ab", the line feed pushed back
  ASSERT_TRUE(channel->pushedBack());
  tf::ScanWindow window = tf::beginScan(*channel, 1);
  EXPECT_FALSE(channel->pushedBack());
  ASSERT_EQ(std::string(window.bytes, window.size), "c\n\n");
  tf::CharReaderTesting::setLine(*channel, INT32_MAX - 1);
  tf::endScan(*channel, 3, '\n', 2);
  EXPECT_EQ(channel->line(), INT32_MAX);
  EXPECT_EQ(channel->ch(), '\n');
  EXPECT_EQ(channel->text(), "ab");  // the token stays
  tf::endScan(*channel, 0, 'z', 0);
  EXPECT_EQ(channel->ch(), '\n');  // nothing consumed, nothing changed
}

}  // namespace
