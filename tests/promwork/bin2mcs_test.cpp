// promwork -bin2mcs end to end on synthetic raw and BIT files: the bytes
// after each header at their addresses as objcopy and srec_cat read the
// output back, the console, and the refusals that leave every file as it
// was (the output as the front end made it).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bit_file.h"
#include "e2e.h"
#include "mcs_text.h"
#include "promwork_run.h"
#include "written_mcs.h"

namespace {

using mcs_text::asString;
using mcs_text::pseudoRandom;
using promwork_run::console;
using promwork_run::runPromwork;
using Image = std::map<std::uint64_t, std::uint8_t>;

// Builds raw and BIT inputs in memory, runs promwork -bin2mcs on them in a temporary folder and
// judges the files and text it leaves. A round trip keeps what goes to disk apart from the bytes
// expected in the output, lays those bytes out in an address map and compares the map with what
// each peer reads back. One logged run pins the exact messages and the exact MCS text. The refusal
// cases start with an old output file and expect status 1, a report, untouched inputs and an empty
// output.
struct Input {
  std::string name;
  std::string file;  ///< as written to disk
  std::string data;  ///< what goes to the MCS file
};

Input raw(const std::string& name, std::size_t n, std::uint32_t seed) {
  const std::string data = asString(pseudoRandom(n, seed));
  return {name, data, data};
}

// Only the payload goes into `data`, so a header byte that reached the MCS file would show up as
// an extra or wrong byte in the address map.
Input bit(const std::string& name, std::size_t n, std::uint32_t seed) {
  const std::string data = asString(pseudoRandom(n, seed));
  return {name, bit_file::file(data), data};
}

// `inputs` and `at` run in parallel, and an input without bytes still needs its entry in `at`.
// `recordBytes` is only the limit handed to the rule check; it does not set -reclen, so a case
// that passes -reclen in `options` must repeat the number here.
struct RoundTrip {
  const char* name;
  std::vector<Input> inputs;
  std::vector<std::string> options;
  std::vector<std::uint64_t> at;  ///< where each input's data starts
  std::size_t recordBytes = 32;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
// dumping the bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class Bin2Mcs : public ::testing::TestWithParam<RoundTrip> {};

// The peers read each input's data back at its address and nothing else;
// the records keep the writer's length rules.
TEST_P(Bin2Mcs, PeersReadTheDataAtItsAddresses) {
  const RoundTrip& c = GetParam();
  if (!e2e::haveTool("objcopy") || !e2e::haveTool("srec_cat")) GTEST_SKIP() << "objcopy or srec_cat is missing";
  e2e::TempDir dir;
  // -i comes last because the loop below appends the input names straight after it; the case's
  // options follow the names.
  std::vector<std::string> args = {"-d", "-bin2mcs", "-o", "out.mcs", "-i"};
  Image expected;
  for (std::size_t k = 0; k < c.inputs.size(); ++k) {
    dir.write(c.inputs[k].name, c.inputs[k].file);
    args.push_back(c.inputs[k].name);
    // An input without bytes adds no address to the map, so it must leave no trace in the output
    // either.
    for (std::size_t j = 0; j < c.inputs[k].data.size(); ++j)
      expected[c.at[k] + j] = static_cast<std::uint8_t>(c.inputs[k].data[j]);
  }
  args.insert(args.end(), c.options.begin(), c.options.end());
  const e2e::RunResult run = runPromwork(dir, args);
  ASSERT_EQ(run.status, 0) << console(run);
  for (e2e::Peer peer : e2e::kPeers) {
    // Starts false, so a peer that never reports success fails the second check even if the images
    // happen to match. The comparison sits inside EXPECT_TRUE so that a mismatch prints the peer's
    // name and not the map.
    bool ok = false;
    EXPECT_TRUE(e2e::peerImage(peer, dir / "out.mcs", ok) == expected) << e2e::peerName(peer);
    EXPECT_TRUE(ok) << e2e::peerName(peer);
  }
  const written_mcs::Parsed parsed = written_mcs::parse(dir.read("out.mcs"));
  EXPECT_EQ(parsed.problem, "");
  // Inputs that follow one another share records: the writer moves on only over a gap.
  EXPECT_EQ(written_mcs::ruleProblem(parsed.records, c.recordBytes), "");
}

// Without -segaddr each input starts where the one before ended: from base 7, 70 bytes lead to 77,
// the empty file stays at 77, and 33 more lead to 110. With -segaddr the base is added to each
// address: 65636 is 0x10064, plus 0x100 gives 0x10164, exactly where the 100 bytes from 0x10100
// end, so touching data is accepted. In RecordsOfSixteen, 0xFFF9 + 0x10007 gives 0x20000.
// BaseAtTheTop and SegmentAddressesWithoutBase both end on 0xFFFFFFFF, the last address allowed.
INSTANTIATE_TEST_SUITE_P(
    Promwork, Bin2Mcs,
    ::testing::Values(
        RoundTrip{"BitFileFromZero", {bit("a.bit", 1000, 1)}, {}, {0}},
        RoundTrip{"RawFileWhole", {raw("a.bin", 77, 2)}, {}, {0}},
        RoundTrip{"UnalignedBase", {raw("a.bin", 300, 3)}, {"-base", "0x1235"}, {0x1235}},
        RoundTrip{"BaseAboveSixtyFourKiBAcrossPages", {bit("a.bit", 150000, 4)}, {"-BASE", "77777"}, {77777}},
        RoundTrip{"BaseAtTheTop", {raw("a.bin", 16, 5)}, {"-base", "0xFFFFFFF0"}, {0xFFFFFFF0u}},
        RoundTrip{"SeveralOneAfterAnother",
                  {bit("a.bit", 70, 6), raw("b.bin", 0, 7), raw("c.bin", 33, 8), bit("d.bit", 0, 9)},
                  {"-base", "7"},
                  {7, 77, 77, 110}},
        RoundTrip{"SegmentAddresses",
                  {raw("a.bin", 40, 10), bit("b.bit", 100, 11), raw("c.bin", 5, 12)},
                  {"-base", "0x100", "-segaddr", "0", "0x10000", "65636"},
                  {0x100, 0x10100, 0x10164}},
        RoundTrip{"SegmentAddressesWithoutBase",
                  {raw("a.bin", 3, 13), raw("b.bin", 3, 14)},
                  {"-segaddr", "0xFFFFFF00", "4294967293"},
                  {0xFFFFFF00u, 0xFFFFFFFDu}},
        RoundTrip{"RecordsOfSixteen",
                  {bit("a.bit", 1000, 15), raw("b.bin", 77, 16), raw("c.bin", 40, 17)},
                  {"-reclen", "16", "-base", "0xFFF9", "-segaddr", "0", "1000", "0x10007"},
                  {0xFFF9, 0xFFF9 + 1000, 0x20000},
                  16},
        RoundTrip{"RecordsOfTwenty", {raw("a.bin", 300, 18)}, {"-base", "0x1FFF3", "-RECLEN", "20"}, {0x1FFF3}, 20}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// The inputs that follow one another share records, here of -reclen's 8
// bytes (and -reclen has its effect: no word that it has none).
TEST(Bin2McsRun, ConsoleNamesTheHeaderAndThePlaces) {
  e2e::TempDir dir;
  dir.write("design.bit", bit_file::file("0123456789"));
  // The smallest header used here: the start followed directly by the data length, with no text
  // fields, which brings out the "no design, part, date or time" line.
  dir.write("bare.bit", bit_file::start() + bit_file::dataLength(2) + "xy");
  dir.write("empty.bin", "");
  const e2e::RunResult run = promwork_run::runPromworkLogged(
      dir, {"-bin2mcs", "-reclen", "8", "-base", "0x20", "-i", "design.bit", "bare.bit", "empty.bin", "-o", "out.mcs"});
  ASSERT_EQ(run.status, 0);
  const std::string body =
      "\nConverting [3] binary file(s) to MCS file [out.mcs]\n"
      "-> [design.bit]: skipped the BIT header of [82] bytes\n"
      "   design [counter_demo;rev=0x001], part [demo-p40], date [2026/12/17], time [10:11:12]\n"
      "-> [design.bit]: [10] bytes at addr [0x00000020 : 0x00000029]\n"
      "-> [bare.bit]: skipped the BIT header of [18] bytes\n"
      "   no design, part, date or time\n"
      "-> [bare.bit]: [2] bytes at addr [0x0000002A : 0x0000002B]\n"
      "-> [empty.bin]: no bytes, at addr [0x0000002C]\n";
  EXPECT_EQ(promwork_run::logBody(dir), body + "\n ");
  // The first line is an extended segment address record with base 0. The 12 data bytes then split
  // at 8: the record at 0x20 is full, and the one at 0x28 joins "89" from design.bit with "xy"
  // from bare.bit. The empty file adds no record before the end-of-file record.
  EXPECT_EQ(dir.read("out.mcs"),
            ":020000020000FC\n" + mcs_text::record(0, 0x20, mcs_text::Bytes({'0', '1', '2', '3', '4', '5', '6', '7'})) +
                "\n" + mcs_text::record(0, 0x28, mcs_text::Bytes({'8', '9', 'x', 'y'})) + "\n:00000001FF\n");
}

// `files` are written and named after -i in this order, and `args` follow them. `report` must be
// the full end of its line, since the test looks for it with a newline appended; text may stand
// before it.
struct Refusal {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> args;
  std::string report;  ///< the report line on the console
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Bin2McsRefusal : public ::testing::TestWithParam<Refusal> {};

// Refused with status 1 and the report; every input as it was, the output
// empty as the front end made it.
TEST_P(Bin2McsRefusal, StatusOneAndNothingWritten) {
  const Refusal& c = GetParam();
  e2e::TempDir dir;
  std::vector<std::string> args = {"-d", "-bin2mcs", "-o", "out.mcs", "-i"};
  for (const auto& [name, content] : c.files) {
    dir.write(name, content);
    args.push_back(name);
  }
  // Old content makes the last check meaningful: the output has to be emptied by the run, not
  // merely left unwritten.
  dir.write("out.mcs", "old");
  args.insert(args.end(), c.args.begin(), c.args.end());
  const e2e::RunResult run = runPromwork(dir, args);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(console(run).find(c.report + "\n"), std::string::npos) << console(run);
  for (const auto& [name, content] : c.files) EXPECT_EQ(dir.readBytes(name), content) << name;
  EXPECT_EQ(dir.readBytes("out.mcs"), "");
}

// Its header takes 82 bytes and its data 4, so 86 in all; the offsets and lengths in the reports
// below depend on this.
const std::string kGood = bit_file::file("good");

// Field 'c' takes 14 bytes from offset 51 and so needs 65, but the file is cut at 60. a.bin before
// it is a good input, yet the output must still be empty. In SegmentInsideDataPlaced, a.bin fills
// 0x1000 to 0x101F and b.bin lands on 0x101F, its last byte; one address higher would only touch.
// PastTheTop has one byte more than the accepted BaseAtTheTop case. In SegmentPastTheTop, 0x10 +
// 0xFFFFFFF0 gives 0x100000000, which a 32-bit sum would wrap to 0 and let through.
INSTANTIATE_TEST_SUITE_P(
    Promwork, Bin2McsRefusal,
    ::testing::Values(
        Refusal{"HeaderCutShort",
                {{"a.bin", "raw"}, {"cut.bit", kGood.substr(0, 60)}},
                {},
                "(promwork) [cut.bit]: BIT header cut short at offset 51 (0x33): field 'c' of 14 bytes runs past the "
                "end of the file at offset 60 (0x3C)"},
        Refusal{"HeaderMalformed",
                {{"bad.bit", bit_file::start() + "x"}},
                {},
                "(promwork) [bad.bit]: BIT header malformed at offset 13 (0xD): unknown field key 0x78 ('x')"},
        Refusal{"DataCutShort",
                {{"short.bit", kGood.substr(0, kGood.size() - 1)}},
                {},
                "(promwork) [short.bit]: the BIT header's data length [4] does not match the [3] bytes after the "
                "header, which ends at offset 82"},
        Refusal{"DataPadded",
                {{"long.bit", kGood + "\xFF"}},
                {},
                "(promwork) [long.bit]: the BIT header's data length [4] does not match the [5] bytes after the "
                "header, which ends at offset 82"},
        Refusal{"SegmentInsideDataPlaced",
                {{"a.bin", std::string(0x20, 'a')}, {"b.bin", "b"}},
                {"-base", "0x1000", "-segaddr", "0", "0x1F"},
                "(promwork) [b.bin]: its segment addr puts it at [0x0000101F], inside the data placed before it, up "
                "to [0x0000101F]"},
        Refusal{"PastTheTop",
                {{"a.bin", std::string(17, 'a')}},
                {"-base", "0xFFFFFFF0"},
                "(promwork) [a.bin]: [17] bytes from addr [0xFFFFFFF0] run past addr [0xFFFFFFFF], the last of an MCS "
                "file"},
        Refusal{"SegmentPastTheTop",
                {{"a.bin", "a"}},
                {"-base", "0x10", "-segaddr", "0xFFFFFFF0"},
                "(promwork) [a.bin]: [1] bytes from addr [0x100000000] run past addr [0xFFFFFFFF], the last of an MCS "
                "file"},
        Refusal{"NegativeSegmentAddress", {{"a.bin", "a"}}, {"-segaddr", "-1"}, "promwork: invalid segment addr [-1]"},
        Refusal{"MoreInputsThanAddresses",
                {{"a.bin", "a"}, {"b.bin", "b"}},
                {"-segaddr", "0"},
                "Number of segment addresses [1] != number of input files [2]"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
