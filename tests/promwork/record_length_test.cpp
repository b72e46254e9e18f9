// -reclen end to end: the modes that write MCS records keep to the record
// length and write the same bytes at the same addresses as without it, as
// the general tools read them; bad lengths are refused; the other modes say
// it has no effect and run as usual.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "promwork_run.h"
#include "written_mcs.h"

namespace {

using mcs_text::Bytes;
using promwork_run::pattern;
using promwork_run::runPromwork;

using Image = std::map<std::uint64_t, std::uint8_t>;

// Whether the images hold the same bytes, a byte only one of them holds
// being a gap byte (0xFF): combining leaves out the records of gap bytes
// only, and which those are depends on the record length.
bool sameBesidesGapBytes(const Image& a, const Image& b) {
  auto at = [](const Image& image, std::uint64_t address) {
    const auto it = image.find(address);
    return it == image.end() ? 0xFF : it->second;
  };
  for (const auto& [address, byte] : a)
    if (at(b, address) != byte) return false;
  for (const auto& [address, byte] : b)
    if (at(a, address) != byte) return false;
  return true;
}

std::string decimalLines(const Bytes& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) text += std::to_string(bytes[i]) + (i % 16 == 15 ? "\n" : " ");
  return text;
}

TEST(RecordLength, ModesKeepToItAndPeersReadTheSameBytes) {
  if (!e2e::haveTool("objcopy") || !e2e::haveTool("srec_cat")) GTEST_SKIP() << "objcopy or srec_cat not found";
  Bytes bitstream = pattern(70000, 13);
  bitstream.resize(131072, 0xFF);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"-0", {"-0", "-i", "in.hex", "-o", "out.mcs"}},
      {"-4", {"-4", "-i", "in.dec", "-o", "out.mcs"}},
      // the second file starts 11 bytes before a page and a multiple of 16
      {"-16 -segaddr", {"-16", "-segaddr", "0x7", "0x1FFF5", "-i", "a.mcs", "b.mcs", "-o", "out.mcs"}},
      {"-17", {"-17", "2", "-i", "bs.mcs", "-o", "out.mcs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image images[2];
    for (bool shortRecords : {false, true}) {
      e2e::TempDir dir;
      dir.write("in.hex", mcs_text::hexLines(pattern(1000, 3)));
      dir.write("in.dec", decimalLines(pattern(777, 5)));
      dir.write("a.mcs", mcs_text::image(pattern(100, 7)));
      dir.write("b.mcs", mcs_text::image(pattern(300, 11), 0, 16));
      dir.write("bs.mcs", mcs_text::image(bitstream));
      std::vector<std::string> args = {"-d"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (shortRecords) args.insert(args.end(), {"-RecLen", "16"});
      ASSERT_EQ(runPromwork(dir, args).status, 0);
      const written_mcs::Parsed parsed = written_mcs::parse(dir.read("out.mcs"));
      ASSERT_EQ(parsed.problem, "");
      EXPECT_EQ(written_mcs::ruleProblem(parsed.records, shortRecords ? 16 : 32, {0x1FFF5}), "");
      bool ok = false;
      images[shortRecords] = e2e::peerImage(e2e::Peer::Objcopy, dir / "out.mcs", ok);
      EXPECT_TRUE(ok);
      EXPECT_TRUE(images[shortRecords] == written_mcs::byteMap(parsed.records));
      EXPECT_TRUE(e2e::peerImage(e2e::Peer::SrecCat, dir / "out.mcs", ok) == images[shortRecords]);
      EXPECT_TRUE(ok);
    }
    EXPECT_FALSE(images[0].empty());
    EXPECT_TRUE(sameBesidesGapBytes(images[0], images[1]));
  }
}

TEST(RecordLength, RefusesLengthsOutside1To255) {
  const std::string invalid = "\n    => the most data bytes of an MCS record: 1 to 255\n";
  struct Case {
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {{"-reclen", "0"}, "promwork: invalid -reclen [0]" + invalid},
      {{"-reclen", "256"}, "promwork: invalid -reclen [256]" + invalid},
      {{"-reclen", "-1"}, "promwork: invalid -reclen [-1]" + invalid},
      {{"-reclen", "abc"}, "promwork: invalid -reclen [abc]" + invalid},
      {{"-reclen"}, "promwork: specify -reclen N, the most data bytes of an MCS record (1 to 255)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.back());
    e2e::TempDir dir;
    dir.write("in.hex", "0102\n");
    std::vector<std::string> args = {"-d", "-0", "-i", "in.hex", "-o", "out.mcs"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const e2e::RunResult run = runPromwork(dir, args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(e2e::startsWith(run.err, c.message));
    EXPECT_EQ(dir.readBytes("out.mcs"), "");  // as the reading of -o left it
  }
}

// A mode that rewrites records in place and one that writes text.
TEST(RecordLength, OtherModesSayItHasNoEffect) {
  struct Case {
    const char* mode;
    const char* output;
  } cases[] = {{"-7", "out.mcs"}, {"-3", "out.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::string outputs[2];
    for (bool given : {false, true}) {
      e2e::TempDir dir;
      dir.write("in.mcs", mcs_text::image(pattern(100, 3), 0, 16));
      std::vector<std::string> args = {"-d", c.mode, "-i", "in.mcs", "-o", c.output};
      if (given) args.insert(args.end(), {"-reclen", "8"});
      const e2e::RunResult run = runPromwork(dir, args);
      EXPECT_EQ(run.status, 0);
      const std::string notice = std::string("-reclen has no effect with ") + c.mode + ": it writes no new MCS records";
      EXPECT_EQ(run.err.find(notice) != std::string::npos, given);
      outputs[given] = dir.readBytes(c.output);
    }
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[1], outputs[0]);
  }
}

}  // namespace
