// The MCS writer called byte by byte and in runs, with gaps and page hooks, in-process.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "common/format.h"
#include "inprocess.h"
#include "mcs_text.h"
#include "promwork/mcs/writer.h"
#include "promwork/run.h"
#include "promwork_run.h"

namespace {

using mcs_text::Bytes;
using promwork_run::progress;

const std::string kEof = ":00000001FF\n";

void putInRuns(promwork::McsWriter& writer, const Bytes& bytes, std::size_t run) {
  if (run == 0) {
    for (std::uint8_t byte : bytes) writer.put(byte);
    return;
  }
  for (std::size_t at = 0; at < bytes.size(); at += run)
    writer.put(std::span<const std::uint8_t>(bytes.data() + at, std::min(run, bytes.size() - at)));
}

TEST(McsWriter, ByteByByteAndInRunsAroundRecordAndPageBoundaries) {
  for (std::size_t size : {0u, 1u, 31u, 32u, 33u, 64u, 65536u, 65537u, 65568u, 65569u}) {
    Bytes bytes = mcs_text::iota(size, 3);
    std::string expectedConsole;
    if (size > 65568) expectedConsole += progress("Byte addr [0000010000] hex");
    if (size > 0) expectedConsole += progress(tf::strFormat("- max MCS byte addr [0x%08zX]", size));
    // The full records go out as the next byte arrives; the last group
    // stays for finish().
    const std::size_t written = size == 0 ? 0 : (size - 1) / 32 * 32;
    std::string before = mcs_text::image(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(written)));
    before.resize(before.size() - kEof.size());
    for (std::size_t run : {0u, 1u, 5u, 32u, 100u, 4096u}) {  // 0: byte by byte
      SCOPED_TRACE(testing::Message() << size << " bytes, runs of " << run);
      inproc::Session session(promwork::promworkProfile());
      tf::ChannelPtr output = session.outputChannel("x.mcs");
      promwork::McsWriter writer(*output, {.progressEnd = false});
      putInRuns(writer, bytes, run);
      EXPECT_EQ(session.outputText(*output), before);
      writer.finish();
      EXPECT_EQ(session.outputText(*output), mcs_text::image(bytes));
      EXPECT_EQ(session.console(), expectedConsole);
    }
  }
}

// What finish() tells the console, for the last record beginning page 1.
TEST(McsWriter, NotesOfTheLastRecord) {
  using Notes = promwork::McsWriter::Notes;
  const std::string page = progress("Byte addr [0000010000] hex");
  const std::string last = progress("- max MCS byte addr [0x00010001]");
  struct Case {
    const char* name;
    Notes notes;
    std::string console;
  } cases[] = {
      {"conversion", Notes{}, last + "\n "},
      {"no progress end", Notes{.progressEnd = false}, last},
      {"combining", Notes{.lastAddress = false, .lastPage = true, .progressEnd = false}, page},
  };
  const Bytes bytes = mcs_text::iota(65537, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inproc::Session session(promwork::promworkProfile());
    tf::ChannelPtr output = session.outputChannel("x.mcs");
    promwork::McsWriter writer(*output, c.notes);
    putInRuns(writer, bytes, 4096);
    writer.finish();
    EXPECT_EQ(session.outputText(*output), mcs_text::image(bytes));
    EXPECT_EQ(session.console(), c.console);
  }
}

TEST(McsWriter, GapsSkippedOrPadded) {
  auto ff = [](std::size_t n) { return Bytes(n, 0xFF); };
  auto join = [](std::vector<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  struct Case {
    const char* name;
    Bytes before;
    std::int64_t gap;
    Bytes after;
    std::string skipped;  // the records written when gap records are left out
  } cases[] = {
      // A record holding data keeps its gap bytes; one of gap bytes only goes.
      {"gap record between data",
       {1, 2, 3},
       61,
       {4},
       mcs_text::lines(
           {":020000020000FC", mcs_text::record(0, 0, join({{1, 2, 3}, ff(29)})), mcs_text::record(0, 64, {4})})},
      // The last record is written even when it holds gap bytes only.
      {"gap at the end", {}, 40, {}, mcs_text::lines({":020000020000FC", mcs_text::record(0, 32, ff(8))})},
      // Every page passed gets its address record, a page of gap only too.
      {"gap over a page",
       {0xAA},
       0x1FFFF,
       {0xBB},
       mcs_text::lines({":020000020000FC", mcs_text::record(0, 0, join({{0xAA}, ff(31)})),
                        mcs_text::record(4, 0, {0, 1}), mcs_text::record(4, 0, {0, 2}),
                        mcs_text::record(0, 0, {0xBB})})},
  };
  for (const Case& c : cases) {
    for (bool pad : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (pad ? ", padded" : ", skipped"));
      inproc::Session session(promwork::promworkProfile());
      tf::ChannelPtr output = session.outputChannel("x.mcs");
      promwork::McsWriter writer(*output);
      writer.put(c.before);
      if (pad) writer.padGap(c.gap);
      else writer.skipGap(c.gap);
      writer.put(c.after);
      writer.finish();
      if (pad)
        EXPECT_EQ(session.outputText(*output),
                  mcs_text::image(join({c.before, ff(static_cast<std::size_t>(c.gap)), c.after})));
      else EXPECT_EQ(session.outputText(*output), c.skipped + kEof);
    }
  }
}

// The hook sees every new page; one that restarts moves the rest of the
// data to another output from address 0.
TEST(McsWriter, PageHookAndRestart) {
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "records held" : "records handed on");
    const Bytes bytes = mcs_text::iota(3 * 65536 + 5, 1);
    inproc::Session session(promwork::promworkProfile());
    tf::ChannelPtr first = session.outputChannel("a.mcs");
    tf::ChannelPtr second = session.outputChannel("b.mcs");
    std::vector<std::uint32_t> pages;
    promwork::McsWriter* self = nullptr;
    promwork::McsWriter writer(*first, {.hold = hold}, [&](std::uint32_t pageAddr) {
      pages.push_back(pageAddr);
      if (pageAddr < 0x20000) return false;
      promwork::writeMcsEof(first.get());
      self->restart(*second);
      return true;
    });
    self = &writer;
    putInRuns(writer, bytes, 1000);
    writer.finish();
    EXPECT_EQ(pages, (std::vector<std::uint32_t>{0x10000, 0x20000, 0x10000}));
    EXPECT_EQ(session.outputText(*first), mcs_text::image(Bytes(bytes.begin(), bytes.begin() + 0x20000)));
    std::string rest = mcs_text::image(Bytes(bytes.begin() + 0x20000, bytes.end()));
    rest.replace(0, std::string(":020000020000FC").size(), mcs_text::record(4, 0, {0, 0}));
    EXPECT_EQ(session.outputText(*second), rest);
  }
}

// Held records go out when a stop unwinds through the writer: the output
// is the same as when each record is handed on at once.
TEST(McsWriter, HeldRecordsGoOutWhenAStopUnwinds) {
  const Bytes first = mcs_text::iota(1000, 5);
  const Bytes last(65, 0xAB);
  std::string written[2];
  for (bool hold : {false, true}) {
    inproc::Session session(promwork::promworkProfile());
    tf::ChannelPtr output = session.outputChannel("x.mcs");
    EXPECT_EQ(session.stopStatus([&] {
      promwork::McsWriter writer(*output, {.hold = hold});
      putInRuns(writer, first, 100);
      writer.skipGap(0xFFFFFFC0 - 1000);
      putInRuns(writer, last, 65);
    }),
              1);
    written[hold] = session.outputText(*output);
  }
  EXPECT_TRUE(written[0].starts_with(":020000020000FC\n" + mcs_text::record(0, 0, mcs_text::iota(32, 5)) + "\n"));
  EXPECT_TRUE(written[1] == written[0]);
}

TEST(McsWriter, RefusesDataBeyondThe32BitAddressSpace) {
  // Byte by byte, and in one run whose records go out in a block: the same
  // records are written, ending with the one before the last, then the run
  // stops.
  const Bytes bytes(65, 0xAB);
  const std::string lastWritten = mcs_text::record(0, 0xFFC0, Bytes(bytes.begin(), bytes.begin() + 32)) + "\n";
  std::string written[2];
  for (bool inOneRun : {false, true}) {
    SCOPED_TRACE(inOneRun ? "in one run" : "byte by byte");
    inproc::Session session(promwork::promworkProfile());
    tf::ChannelPtr output = session.outputChannel("x.mcs");
    promwork::McsWriter writer(*output);
    writer.skipGap(0xFFFFFFC0);  // up to two records before the end of the address space
    if (inOneRun) {
      EXPECT_EQ(session.stopStatus([&] { writer.put(bytes); }), 1);
    } else {
      for (int i = 0; i < 64; ++i) writer.put(std::uint8_t{0xAB});
      EXPECT_EQ(session.stopStatus([&] { writer.put(std::uint8_t{0xAB}); }), 1);
    }
    EXPECT_NE(session.console().find("more than 4 GiB of data do not fit the MCS file"), std::string::npos);
    written[inOneRun] = session.outputText(*output);
    EXPECT_TRUE(written[inOneRun].ends_with(":02000004FFFFFC\n" + lastWritten));
  }
  EXPECT_TRUE(written[0] == written[1]);
}

}  // namespace
