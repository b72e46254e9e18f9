#include <gtest/gtest.h>

#include <string>

#include "common/channel.h"
#include "common/charinput.h"
#include "common/cmdline.h"
#include "common/messages.h"
#include "common/run_context.h"
#include "common/text.h"
#include "e2e.h"
#include "inprocess.h"
#include "reader_testing.h"
#include "test_profiles.h"

namespace {

using testing_profiles::bitsTool;
using testing_profiles::codesTool;

using e2e::kErase;

TEST(CompareNoCase, ShorterFirstThenLetters) {
  EXPECT_LT(tf::compareNoCase("zz", "aaa"), 0);
  EXPECT_EQ(tf::compareNoCase("PadFF", "padff"), 0);
  EXPECT_GT(tf::compareNoCase("b", "A"), 0);
  EXPECT_NE(tf::compareNoCase("pad", "padff"), 0);
}

TEST(FoldCase, ChangesOnlyLettersWithinLength) {
  std::string word = "AbC-1xY";
  tf::foldCase(word, 4, 0);
  EXPECT_EQ(word, "abc-1xY");
  tf::foldCase(word, 100, 1);
  EXPECT_EQ(word, "ABC-1XY");
}

TEST(ParseDecimal, ReadsLikeAtolAndSaturates) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"42", 42},
      {"  -7", -7},
      {"+5x", 5},
      {"abc", 0},
      {"", 0},
      {"512abc", 512},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483648LL},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483648LL},
  };
  for (const Case& c : cases) EXPECT_EQ(tf::parseDecimal(c.text), c.value) << c.text;
}

struct LayoutCase {
  int layout;
  std::string console;
  std::string log;
};

TEST(MsgPrint, BitLayouts) {
  const std::string pad = std::string(79 - 4, ' ');
  LayoutCase cases[] = {
      {0, "text", "text"},          {1, kErase, ""},
      {2, "\rtext" + pad, "text"},  {4, "\ntext", "\ntext"},
      {16, "text\n", "text\n"},     {18, "\rtext" + pad + "\n", "text\n"},
      {20, "\ntext\n", "\ntext\n"}, {26, "\rtext" + pad + "\r\n", "text\n"},
  };
  for (const LayoutCase& c : cases) {
    inproc::Session session(bitsTool());
    tf::RunContext& ctx = tf::runContext();
    ctx.log = session.outputChannel("log.txt");
    tf::msgPrint("text", c.layout, tf::To::Both);
    EXPECT_EQ(session.console(), c.console) << c.layout;
    EXPECT_EQ(session.outputText(*ctx.log), c.log) << c.layout;
  }
}

TEST(MsgPrint, LongProgressTextIsNotPadded) {
  inproc::Session session(bitsTool());
  std::string text(80, 'x');
  tf::msgPrint(text, tf::kProgress, tf::To::Console);
  EXPECT_EQ(session.console(), "\r" + text);
}

TEST(MsgPrint, CodeLayouts) {
  LayoutCase cases[] = {
      {11, "\ntext", "\ntext"},      {12, "text\n", "text\n"},
      {13, "\ntext\n", "\ntext\n"},  {14, kErase + "text\n", "text\n"},
      {15, kErase + "text", "text"}, {16, "text" + kErase, "text"},
      {99, "text", "text"},
  };
  for (const LayoutCase& c : cases) {
    inproc::Session session(codesTool());
    tf::RunContext& ctx = tf::runContext();
    ctx.consoleOn = 1;
    ctx.log = session.outputChannel("log.txt");
    tf::msgPrint("text", c.layout, tf::To::Both);
    EXPECT_EQ(session.console(), c.console) << c.layout;
    EXPECT_EQ(session.outputText(*ctx.log), c.log) << c.layout;
  }
}

TEST(MsgPrint, TextIsNeverAFormatAndConsoleCanBeOff) {
  inproc::Session session(bitsTool());
  tf::msgPrint("100%s done %d", tf::kLine, tf::To::Console);
  tf::runContext().consoleOn = 0;
  tf::msgPrint("hidden", tf::kLine, tf::To::Console);
  EXPECT_EQ(session.console(), "100%s done %d\n");
}

TEST(ErrPrint, WarningWithChannelShowsPrefixAndLocation) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel("\n\n\n\n\n\ntok");
  tf::xParseData(*channel, 2);  // line 7, text "tok"
  tf::errPrint(100, "look out", 1, channel.get());
  EXPECT_EQ(session.console(), "Warning: look out\n[" + channel->path + ": line 7]:[tok]\n");
}

TEST(ErrPrint, ErrorWithoutChannelHasNoPrefixAndStops) {
  inproc::Session session(bitsTool());
  int status = session.stopStatus([] { tf::checkNull(nullptr, "xStrCopy"); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(e2e::maskDates(session.console()), "Null [xStrCopy]\n*** Program stopped at <DATE>\n\n");
}

TEST(ErrPrint, ReportIsCutAt298Characters) {
  inproc::Session session(bitsTool());
  tf::errPrint(5, std::string(400, 'r'), 0, nullptr);
  EXPECT_EQ(session.console(), std::string(298, 'r') + "\n");
}

TEST(ErrPrint, StdoutStyleReportsEvenWhenConsoleIsOff) {
  inproc::Session session(codesTool());
  tf::RunContext& ctx = tf::runContext();
  ctx.log = session.outputChannel("log.txt");
  int status = session.stopStatus([] { tf::errPrint(22, "bad thing", 1, nullptr); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(session.reports(), "\nError  : bad thing");
  EXPECT_EQ(session.console(), "");
  EXPECT_EQ(e2e::maskDates(session.outputText(*ctx.log)),
            "\nError  : bad thing\nNo channel open\nStop   : <DATE>\n\n \n");
}

TEST(FileReports, WarningGoesOnAndErrorStops) {
  inproc::Session session(bitsTool());
  tf::warnFile(tf::FileProblem::CannotOpen, "a.mcs");
  int status = session.stopStatus([] { tf::stopOnFileError(tf::FileProblem::MissingName, "OutFile"); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(e2e::maskDates(session.console()),
            "(tool) cannot open [a.mcs]\nmissing [OutFile] filename\n*** Program stopped at <DATE>\n\n");
}

TEST(ErrPrint, StdoutStyleNoteAndLocation) {
  inproc::Session session(codesTool());
  tf::ChannelPtr channel = session.inputChannel("t");
  tf::xParseData(*channel, 2);
  tf::errPrint(20, "fyi", 1, channel.get());
  EXPECT_EQ(session.reports(), "\nNote   : fyi\n[" + channel->path + ": line 1]:[t]");
}

TEST(AskUser, FirstCharacterDecidesAndBadLinesRepeat) {
  inproc::Session session(bitsTool(), "\nx\noverwrite\n");
  EXPECT_EQ(tf::askUser("Q? ", "OE"), 'O');
  EXPECT_EQ(session.console(), "\nQ? Q? Q? ");
}

TEST(AskUser, EndOfAnswersMeansExitAndEndsAPause) {
  inproc::Session session(bitsTool(), "");
  EXPECT_EQ(tf::askUser("Q? ", "OE"), 'E');
  EXPECT_EQ(tf::askUser("pause", nullptr), '\n');
}

TEST(AskUser, PausesAreLeftOutWhileTheHelpTextShows) {
  inproc::Session session(bitsTool(), "o\n");
  tf::runContext().helpShowing = true;
  EXPECT_EQ(tf::askUser("pause", nullptr), '\n');
  EXPECT_EQ(session.console(), "");
  EXPECT_EQ(tf::askUser("Q? ", "OE"), 'O');  // a question is still asked
  EXPECT_EQ(session.console(), "\nQ? ");
}

TEST(OpenChannel, OverwriteQuestion) {
  struct Case {
    std::string answers;
    int status;           // -1: the file was opened
    std::string content;  // afterwards
  } cases[] = {{"e\n", 1, "keep"}, {"O\n", -1, ""}, {"x\no\n", -1, ""}, {"", 1, "keep"}};
  for (const Case& c : cases) {
    inproc::Session session(bitsTool(), c.answers);
    session.dir().write("f.txt", "keep");
    std::string path = (session.dir() / "f.txt").string();
    std::string mode = "c";
    int status = session.stopStatus([&] { std::fclose(tf::openChannel(path, mode)); });
    EXPECT_EQ(status, c.status) << c.answers;
    EXPECT_EQ(session.dir().read("f.txt"), c.content) << c.answers;
    if (status == -1) {
      EXPECT_EQ(mode, "w");
    }
  }
}

TEST(OpenChannel, NoQuestionForANewFileAndTestModeIsSilent) {
  inproc::Session session(bitsTool());
  std::string path = (session.dir() / "new.txt").string();
  std::fclose(tf::openChannel(path, "c"));
  EXPECT_TRUE(session.dir().exists("new.txt"));
  EXPECT_EQ(tf::openChannel((session.dir() / "none").string(), "t"), nullptr);
  EXPECT_EQ(session.console(), "");
}

TEST(OpenChannel, FailuresStop) {
  inproc::Session session(bitsTool());
  std::string missing = (session.dir() / "none").string();
  EXPECT_EQ(session.stopStatus([&] { tf::openChannel(missing, "r"); }), 1);
  EXPECT_EQ(session.stopStatus([&] { tf::openChannel(missing, "q"); }), 1);
  std::string console = e2e::maskDates(session.console());
  EXPECT_NE(console.find("(tool) cannot open [" + missing + "]\n"), std::string::npos);
  EXPECT_NE(console.find("Unknown fopen() mode [q]\n"), std::string::npos);
}

TEST(Channel, CloseAndReopen) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel("ab\ncd");
  EXPECT_EQ(channel->getc(), 'a');
  tf::CharReaderTesting::setLine(*channel, 5);
  tf::reopenChannel(*channel, "r");
  EXPECT_EQ(channel->getc(), 'a');
  EXPECT_EQ(channel->line(), 1);
  EXPECT_EQ(tf::closeChannel(*channel), 0);
  EXPECT_EQ(tf::closeChannel(*channel), 0);
}

TEST(Channel, EndIsSeenOnlyAfterAReadHitsIt) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = session.inputChannel("z");
  EXPECT_EQ(channel->getc(), 'z');
  EXPECT_FALSE(channel->eof());
  EXPECT_EQ(channel->getc(), EOF);
  EXPECT_TRUE(channel->eof());
}

// With CR LF chosen, a text output writes each '\n' as "\r\n", whatever the
// pieces the text comes in and wherever its lines fall against the blocks
// the channel gathers them in (64 KiB); a binary output ("wb"), and any
// output with LF chosen, gets the bytes as given.
TEST(Channel, LineEndsOfTextOutputs) {
  const std::string shortLines = [] {
    std::string text;
    for (int i = 0; i < 6000; ++i) text += std::to_string(i) + " a line\n";
    return text;
  }();
  const std::size_t block = 64 * 1024;
  const std::string texts[] = {
      "",
      "\n\n",
      "a\nbc\n\nd",
      "\r\n stays \r\r\n",
      shortLines,
      std::string(block - 2, 'x') + "\ny\n",
      std::string(block - 1, 'x') + "\n" + std::string(block - 3, 'z') + "\n\n",
      std::string(3 * block + 5, 'w') + "\nend",
      shortLines + std::string(2 * block, 'v') + shortLines,
  };
  struct Case {
    tf::LineEnd lineEnd;
    const char* mode;
    bool crlf;
  } cases[] = {
      {tf::LineEnd::CrLf, "w", true},
      {tf::LineEnd::CrLf, "c", true},
      {tf::LineEnd::CrLf, "wb", false},
      {tf::LineEnd::Lf, "w", false},
  };
  for (const Case& c : cases) {
    for (const std::string& text : texts) {
      for (std::size_t piece : {text.size() + 1, std::size_t{1}, std::size_t{7}, block + 3}) {
        inproc::Session session(bitsTool());
        tf::runContext().lineEnd = c.lineEnd;
        tf::ChannelPtr channel = tf::makeChannel((session.dir() / "out.txt").string());
        channel->open(c.mode);
        for (std::size_t at = 0; at < text.size(); at += piece) channel->write(text.substr(at, piece));
        ASSERT_EQ(tf::closeChannel(*channel), 0);
        const std::string written = session.dir().readBytes("out.txt");
        EXPECT_TRUE(written == (c.crlf ? e2e::withCrLf(text) : text))
            << c.mode << " with " << text.size() << " bytes in pieces of " << piece << ": " << written.size();
      }
    }
  }
}

TEST(Channel, ReadingADirectoryIsAnError) {
  inproc::Session session(bitsTool());
  tf::ChannelPtr channel = tf::makeChannel(session.dir().path().string());
  channel->attach(std::fopen(channel->path.c_str(), "r"));
  ASSERT_TRUE(channel->isOpen());
  EXPECT_EQ(session.stopStatus([&] { channel->getc(); }), 1);
  EXPECT_NE(session.console().find("cannot read"), std::string::npos);
}

TEST(SameFile, ByIdentity) {
  e2e::TempDir dir;
  dir.write("a", "x");
  std::filesystem::create_symlink(dir / "a", dir / "link");
  EXPECT_TRUE(tf::sameFile((dir / "a").string(), (dir / "link").string()));
  EXPECT_TRUE(tf::sameFile((dir / "a").string(), (dir / "." / "a").string()));
  EXPECT_FALSE(tf::sameFile((dir / "a").string(), (dir / "b").string()));
}

}  // namespace
