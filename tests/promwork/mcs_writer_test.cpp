// The MCS writer called byte by byte and in runs, with gaps and page hooks, in-process.
#include <gtest/gtest.h>

#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/format.h"
#include "inprocess.h"
#include "mcs_text.h"
#include "promwork/mcs/writer.h"
#include "promwork/run.h"
#include "promwork_run.h"
#include "written_mcs.h"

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
  using mcs_text::join;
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

// Runs of bytes placed with moveTo() in records of other lengths: the
// records keep the length rules, pages get an address record only where
// data is written, and the general tools read the same bytes at the same
// addresses.
TEST(McsWriter, RecordLengthsAndAddressesAgreeWithPeers) {
  struct Segment {
    std::uint32_t at;
    std::vector<std::size_t> runs;
  };
  struct Case {
    std::int32_t recordBytes;
    std::vector<Segment> segments;
  } cases[] = {
      {32, {{0, {70000}}}},
      {16, {{0x1235, {1, 15, 16, 17, 1000}}, {0x1FFF9, {40}}}},
      {1, {{0xFFFE, {5}}}},
      {255, {{0xFF00, {70000}}}},                         // cut at the pages' ends
      {3, {{7, {10, 2}}, {0x30001, {8}}}},                // pages 1 and 2 have no data
      {100, {{0xFFCE, {30, 300}}, {0xFFCE + 330, {5}}}},  // moved to the next byte: a new run
      {64, {{0x12345678, {1, 4096, 63}}}},
      {128, {{0xFFFFFF00, {256}}}},  // up to the end of the address space
  };
  const bool peers = e2e::haveTool("objcopy") && e2e::haveTool("srec_cat");
  if (!peers) std::fprintf(stderr, "objcopy or srec_cat not found: the records are checked without them\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "records of " << c.recordBytes << " from " << c.segments.front().at);
    inproc::Session session(promwork::promworkProfile());
    tf::ChannelPtr output = session.outputChannel("x.mcs");
    std::map<std::uint64_t, std::uint8_t> expected;
    std::vector<std::uint64_t> breaks;
    {
      promwork::McsWriter writer(*output, {.progressEnd = false, .recordBytes = c.recordBytes});
      unsigned seed = 1;
      for (const Segment& segment : c.segments) {
        breaks.push_back(segment.at);
        writer.moveTo(segment.at);
        std::uint64_t address = segment.at;
        for (std::size_t run : segment.runs) {
          const Bytes bytes = mcs_text::pseudoRandom(run, seed++);
          writer.put(bytes);
          for (std::uint8_t byte : bytes) expected[address++] = byte;
        }
      }
      writer.finish();
    }
    const written_mcs::Parsed parsed = written_mcs::parse(session.outputText(*output));
    ASSERT_EQ(parsed.problem, "");
    EXPECT_EQ(written_mcs::ruleProblem(parsed.records, static_cast<std::size_t>(c.recordBytes), breaks), "");
    EXPECT_TRUE(written_mcs::byteMap(parsed.records) == expected);
    std::vector<std::uint32_t> pages;  // of the records, page 0 before any other
    for (const written_mcs::DataRecord& r : parsed.records)
      if (std::uint32_t page = static_cast<std::uint32_t>(r.address >> 16);
          (pages.empty() && page != 0) || (!pages.empty() && page != pages.back()))
        pages.push_back(page);
    EXPECT_EQ(parsed.pages, pages);
    if (!peers) continue;
    for (e2e::Peer peer : e2e::kPeers) {
      bool ok = false;
      EXPECT_TRUE(e2e::peerImage(peer, output->path, ok) == expected) << e2e::peerName(peer);
      EXPECT_TRUE(ok) << e2e::peerName(peer);
    }
  }
}

// The records moveTo() and setStartAddress() write, exactly, and what
// finish() notes on the console.
TEST(McsWriter, MovesGapsAndStartAddressExactly) {
  using promwork::McsWriter;
  const Bytes ff31(31, 0xFF);
  struct Case {
    const char* name;
    std::int32_t recordBytes;
    void (*steps)(McsWriter&);
    std::vector<std::string> records;
    std::string lastAddress;
  } cases[] = {
      {"moved over pages, a linear start address",
       32,
       [](McsWriter& w) {
         w.put(Bytes{1, 2, 3});
         w.moveTo(0x20010);
         w.put(std::uint8_t{4});
         w.setStartAddress(5, 0x20010);
       },
       {mcs_text::record(0, 0, {1, 2, 3}), mcs_text::record(4, 0, {0, 2}), mcs_text::record(0, 0x10, {4}),
        mcs_text::record(5, 0, {0, 2, 0, 0x10})},
       "0x00020011"},
      {"moved last, a segment start address",
       32,
       [](McsWriter& w) {
         w.moveTo(0x10);
         w.put(Bytes{1, 2});
         w.moveTo(0x10000);
         w.setStartAddress(3, 0x12345678);
       },
       {mcs_text::record(0, 0x10, {1, 2}), mcs_text::record(3, 0, {0x12, 0x34, 0x56, 0x78})},
       "0x00000012"},
      {"a record of gap bytes only is left out when moved on",
       32,
       [](McsWriter& w) {
         w.put(std::uint8_t{1});
         w.skipGap(40);
         w.moveTo(0x100);
         w.put(std::uint8_t{2});
       },
       {mcs_text::record(0, 0, mcs_text::join({{1}, ff31})), mcs_text::record(0, 0x100, {2})},
       "0x00000101"},
      {"gap records left out at another length",
       24,
       [](McsWriter& w) {
         w.put(Bytes{1, 2, 3});
         w.skipGap(100);
         w.put(std::uint8_t{4});
       },
       {mcs_text::record(0, 0, mcs_text::join({{1, 2, 3}, Bytes(21, 0xFF)})),
        mcs_text::record(0, 96, mcs_text::join({Bytes(7, 0xFF), {4}}))},
       "0x00000068"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    inproc::Session session(promwork::promworkProfile());
    tf::ChannelPtr output = session.outputChannel("x.mcs");
    McsWriter writer(*output, {.progressEnd = false, .recordBytes = c.recordBytes});
    c.steps(writer);
    writer.finish();
    std::vector<std::string> all = {":020000020000FC"};
    all.insert(all.end(), c.records.begin(), c.records.end());
    EXPECT_EQ(session.outputText(*output), mcs_text::lines(all) + kEof);
    EXPECT_EQ(session.console(), progress("- max MCS byte addr [" + c.lastAddress + "]"));
  }
}

TEST(McsWriter, RefusesToMoveBelowTheNextByte) {
  inproc::Session session(promwork::promworkProfile());
  tf::ChannelPtr output = session.outputChannel("x.mcs");
  promwork::McsWriter writer(*output, {.recordBytes = 16});
  writer.moveTo(0x100);
  writer.put(mcs_text::iota(16));
  EXPECT_EQ(session.stopStatus([&] { writer.moveTo(0x10F); }), 1);
  EXPECT_NE(session.console().find("MCS byte addr [0x0000010F] is below the next byte's addr [0x00000110]"),
            std::string::npos);
}

}  // namespace
