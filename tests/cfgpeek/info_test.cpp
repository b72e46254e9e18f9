// cfgpeek -info: the scan for the sync word and the width pattern over
// pieces split anywhere, and the report of the real binary on synthetic
// files, as text and as JSON read back by a JSON parser.
#include "cfgpeek/info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bit_file.h"
#include "common/bit_header.h"
#include "e2e.h"

namespace {

using bit_file::kSync;
using bit_file::kSyncReversed;
using bit_file::kWidth;
using bit_file::kWidthReversed;

// What one input must lead to. The offsets count from the first byte of `bytes`; the test adds its
// origin before it compares. An empty optional means that the pattern must not be found.
struct ScanCase {
  const char* name;
  std::string bytes;
  std::optional<std::uint64_t> sync;
  std::optional<std::uint64_t> width;
  bool reversed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScanCase. Without it a failing parameter would be shown as a dump of its bytes.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

const std::string kFill(9, '\xFF');

class Scan : public ::testing::TestWithParam<ScanCase> {};

// The findings are the same however the bytes are cut into pieces: in one,
// in two at every place, one byte at a time, three bytes at a time.
TEST_P(Scan, SameFindingsForEveryCut) {
  const ScanCase& c = GetParam();
  const std::vector<std::uint8_t> bytes(c.bytes.begin(), c.bytes.end());
  // Nonzero, so that a scan reporting offsets within its input instead of within the file fails: a
  // sync word at byte 26 has to come back as 126.
  const std::uint64_t origin = 100;  // where the bytes start in the file
  std::vector<std::vector<std::size_t>> cuttings;
  // Both ends are included: cut 0 feeds an empty piece first and a cut at the size leaves an empty
  // rest, so empty pieces must change nothing. An input of 24 bytes gives 25 such cuttings.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) cuttings.push_back({cut});
  for (std::size_t step : {1, 3}) {
    std::vector<std::size_t> cuts;
    // Lists only cuts inside the input; the bytes after the last one are fed as the rest. With 20
    // bytes and step 3 the cuts are 3 to 18, and 2 bytes remain.
    for (std::size_t at = step; at < bytes.size(); at += step) cuts.push_back(at);
    cuttings.push_back(cuts);
  }
  for (const std::vector<std::size_t>& cuts : cuttings) {
    cfgpeek::PatternScan scan(origin);
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      // Exact-size pieces: a read past one is caught by the sanitizers.
      const std::vector<std::uint8_t> piece(bytes.begin() + static_cast<long>(from),
                                            bytes.begin() + static_cast<long>(cut));
      scan.feed(piece);
      from = cut;
    }
    const std::vector<std::uint8_t> rest(bytes.begin() + static_cast<long>(from), bytes.end());
    scan.feed(rest);
    // The first cut and the number of cuts identify the cutting in a failure. The empty input has
    // no cuts in the stepped cuttings, where front() would be undefined.
    const std::string at =
        "cut at " + std::to_string(cuts.empty() ? 0 : cuts.front()) + " of " + std::to_string(cuts.size());
    // The optional is spelled out because a plain number and std::nullopt have no common type for
    // the conditional operator.
    EXPECT_EQ(scan.syncOffset(), c.sync ? std::optional<std::uint64_t>(origin + *c.sync) : std::nullopt) << at;
    EXPECT_EQ(scan.widthPatternOffset(), c.width ? std::optional<std::uint64_t>(origin + *c.width) : std::nullopt)
        << at;
    EXPECT_EQ(scan.bitReversed(), c.reversed) << at;
  }
}

// kWidth takes 8 bytes and kSync 4, so in the first case the width pattern is at 9 and the sync
// word at 9 + 8 + 9 = 26. In Overlapping the last three of the five zero bytes are the first three
// of the width pattern, which puts it at 2; a scan that starts afresh after a failed match,
// without looking back, would miss it. The sync word follows at 5 + 5 + 2 = 12. The names become
// part of the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Info, Scan,
    ::testing::Values(
        ScanCase{"WidthThenSync", kFill + kWidth + kFill + kSync + kSync, 26, 9, false},
        ScanCase{"OnlyTheFirstOfEach", kWidth + kSync + kWidth + kSync, 8, 0, false},
        ScanCase{"ReversedFile", kFill + kWidthReversed + kFill + kSyncReversed + kSync.substr(0, 3), 26, 9, true},
        // Found as it is anywhere: the file is not bit-reversed, and its reversed patterns do not count.
        ScanCase{"ReversedSyncBeforeTheSync", kSyncReversed + kWidthReversed + kSync, 12, std::nullopt, false},
        ScanCase{"NoSyncWord", kFill + kWidth + kSync.substr(0, 3), std::nullopt, 9, false},
        ScanCase{"Nothing", kFill + "\xAA\x99\x55" + kWidth.substr(1), std::nullopt, std::nullopt, false},
        // The patterns overlap their own first bytes.
        ScanCase{"Overlapping", std::string(5, '\0') + kWidth.substr(3) + "\xAA\xAA" + kSync, 12, 2, false},
        ScanCase{"Empty", "", std::nullopt, std::nullopt, false}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Runs the real binary in `dir`, so the tests can pass bare file names. The function shares its
// name with the namespace; a name before `::` is looked up among namespaces and types only, so
// both stay usable.
e2e::RunResult cfgpeek(const e2e::TempDir& dir, const std::vector<std::string>& args) {
  return dir.run(e2e::cfgpeekBin(), args);
}

const std::string kHeading = "cfgpeek(tm) Tolvan Bitstream Read Utility\n";

// The default header takes 82 bytes and the data 9 + 8 + 4 + 4 = 25, which makes 107. The reported
// offsets count from the start of the file, not of the data: the width pattern is at 82 + 9 = 91
// and the sync word at 91 + 8 = 99.
TEST(InfoReport, BitFileAsText) {
  e2e::TempDir dir;
  const std::string data = kFill + kWidth + kSync + "rest";
  dir.write("design.bit", bit_file::file(data));
  e2e::RunResult run = cfgpeek(dir, {"-d", "-info", "-i", "design.bit", "-o", "info.txt"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(dir.read("info.txt"), kHeading +
                                      "file           design.bit\n"
                                      "bytes          107\n"
                                      "header         BIT, 82 bytes\n"
                                      "  design       counter_demo;rev=0x001\n"
                                      "  part         demo-p40\n"
                                      "  date         2026/12/17\n"
                                      "  time         10:11:12\n"
                                      "  data length  25, matches the bytes after the header\n"
                                      "data bytes     25\n"
                                      "sync word      at offset 99 (0x63)\n"
                                      "width pattern  at offset 91 (0x5B)\n"
                                      "bit-reversed   no\n");
}

// Neither a missing header nor a wrong data length is an error: both runs end with status 0. The
// -hex and -coe beside the option do not turn the report into a conversion.
TEST(InfoReport, RawReversedAndMismatchedAsText) {
  e2e::TempDir dir;
  dir.write("raw.bin", kFill + kSyncReversed);
  ASSERT_EQ(cfgpeek(dir, {"-d", "-INFO", "-hex", "-i", "raw.bin", "-o", "raw.txt"}).status, 0);
  EXPECT_EQ(dir.read("raw.txt"), kHeading +
                                     "file           raw.bin\n"
                                     "bytes          13\n"
                                     "header         none (raw binary)\n"
                                     "data bytes     13\n"
                                     "sync word      at offset 9 (0x9)\n"
                                     "width pattern  not found\n"
                                     "bit-reversed   yes (the sync word is there only with the bits of each byte "
                                     "reversed)\n");
  // The header is 13 + 5 + 5 = 23 bytes and has only the part field, so the other fields print as
  // (none).
  dir.write("short.bit", bit_file::start() + bit_file::text('b', "p") + bit_file::dataLength(10) + "abc");
  ASSERT_EQ(cfgpeek(dir, {"-d", "-coe", "-info", "-i", "short.bit", "-o", "short.txt"}).status, 0);
  EXPECT_EQ(dir.read("short.txt"), kHeading +
                                       "file           short.bit\n"
                                       "bytes          26\n"
                                       "header         BIT, 23 bytes\n"
                                       "  design       (none)\n"
                                       "  part         p\n"
                                       "  date         (none)\n"
                                       "  time         (none)\n"
                                       "  data length  10, does not match the 3 bytes after the header\n"
                                       "data bytes     3\n"
                                       "sync word      not found\n"
                                       "width pattern  not found\n"
                                       "bit-reversed   no\n");
}

// A width pattern and a sync word that straddle the first two boundaries
// between the pieces the input is read in: the first piece holds as many
// bytes as a header may take, the next what the channel reads at a time.
constexpr std::size_t kSecondBoundary = 2 * 256 * 1024;

// The width pattern has 3 bytes before the first boundary and 5 after it, the sync word 2 on
// either side of the second. Each replacement puts in as many bytes as it takes out, so the size
// stays 600000 and a third piece follows the second boundary.
std::string straddling() {
  std::string data(600000, '\x5A');
  data.replace(tf::kBitHeaderMaxBytes - 3, kWidth.size(), kWidth);
  data.replace(kSecondBoundary - 2, kSync.size(), kSync);
  return data;
}

// The offsets come from the same constants as the data, so the two move together if the header
// limit changes.
std::string straddlingExpected() {
  return "{\"bit_reversed\": false, \"bytes\": 600000, \"data_bytes\": 600000, \"file\": \"straddling\", \"header\": "
         "null, "
         "\"sync_offset\": " +
         std::to_string(kSecondBoundary - 2) +
         ", \"width_pattern_offset\": " + std::to_string(tf::kBitHeaderMaxBytes - 3) + "}";
}

// The JSON report of each file, read back by Python's parser (started
// once for all of them) and printed with its keys sorted.
TEST(InfoReport, JsonParsesToTheFacts) {
  // The name is also the input's file name, the value of "file" in the report and the stem of the
  // output name. `expected` has the form json.dumps writes, so key order and spacing in the report
  // itself are not checked. In the first case the design has 6 characters instead of 22, so the
  // header is 82 - 16 = 66 bytes and the sync word is at 66 + 8 = 74.
  struct Case {
    const char* name;
    std::string file;
    std::string expected;
  } cases[] = {
      {"bit", bit_file::file(kWidth + kSync, "na\"me\\"),
       "{\"bit_reversed\": false, \"bytes\": 78, \"data_bytes\": 12, \"file\": \"bit\", \"header\": "
       "{\"data_length\": 12, \"date\": \"2026/12/17\", \"design\": \"na\\\"me\\\\\", \"header_bytes\": 66, "
       "\"part\": \"demo-p40\", \"time\": \"10:11:12\"}, \"sync_offset\": 74, \"width_pattern_offset\": 66}"},
      {"missing-fields-wrong-length", bit_file::start() + bit_file::dataLength(5),
       "{\"bit_reversed\": false, \"bytes\": 18, \"data_bytes\": 0, \"file\": \"missing-fields-wrong-length\", "
       "\"header\": {\"data_length\": 5, \"date\": null, \"design\": null, \"header_bytes\": 18, \"part\": null, "
       "\"time\": null}, \"sync_offset\": null, \"width_pattern_offset\": null}"},
      {"reversed-raw", kWidthReversed + kSyncReversed,
       "{\"bit_reversed\": true, \"bytes\": 12, \"data_bytes\": 12, \"file\": \"reversed-raw\", \"header\": null, "
       "\"sync_offset\": 8, \"width_pattern_offset\": 0}"},
      {"empty", "",
       "{\"bit_reversed\": false, \"bytes\": 0, \"data_bytes\": 0, \"file\": \"empty\", \"header\": null, "
       "\"sync_offset\": null, \"width_pattern_offset\": null}"},
      {"straddling", straddling(), straddlingExpected()},
  };
  e2e::TempDir dir;
  if (dir.run("/bin/sh", {"-c", "command -v python3"}).status != 0) GTEST_SKIP() << "python3 is not installed";
  std::string expected;
  // With -c, sys.argv[0] is the -c itself and the file names start at index 1. Python prints one
  // line for each name in order, so names and expected lines must be appended in the same order.
  std::vector<std::string> python = {
      "-c",
      "import json, sys\n"
      "for name in sys.argv[1:]: print(json.dumps(json.load(open(name)), sort_keys=True))"};
  for (const Case& c : cases) {
    dir.write(c.name, c.file);
    const e2e::RunResult run = cfgpeek(dir, {"-d", "-json", "-i", c.name, "-o", std::string(c.name) + ".json"});
    ASSERT_EQ(run.status, 0) << c.name << run.out;
    expected += c.expected + "\n";
    python.push_back(std::string(c.name) + ".json");
  }
  const e2e::RunResult parsed = dir.run("python3", python);
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  EXPECT_EQ(parsed.out, expected);
}

const std::string kBanner = "cfgpeek(tm) Version 1.01 - (c) the cfgpeek developers\nTolvan Bitstream Read Utility\n";

TEST(InfoReport, ConsoleAsAroundAConversion) {
  e2e::TempDir dir;
  dir.write("a.bit", bit_file::file("abc"));
  e2e::RunResult run = cfgpeek(dir, {"-d", "-xopt", "1", "-l", "run.log", "-info", "-i", "a.bit", "-o", "o.txt"});
  EXPECT_EQ(run.status, 0);
  const std::string total = "Total Byte Count [        85] in [a.bit]\n";
  const std::string stop = "\nStop   : <DATE>\n      Elapsed Time (HH:MM:SS)\n";
  // The input is 82 + 3 = 85 bytes, the count in the total. The console has e2e::kErase before
  // that line and the log does not; otherwise the two texts are the same.
  EXPECT_EQ(e2e::maskDates(run.err), kBanner + "\nStart  : <DATE>\n" + e2e::kErase + total + stop);
  EXPECT_EQ(e2e::maskDates(dir.read("run.log")), kBanner + "\nStart  : <DATE>\n" + total + stop);
}

// A broken header stops the run with status 1 and its offset named; the
// output stays empty, as the front end made it.
TEST(InfoReport, BrokenHeaderIsAnError) {
  // start() takes 13 bytes and field 'a' 1 + 2 + 3 + 1 = 7, so in the first case the key 'b'
  // stands at 20 and its length would begin at 21, where the file ends.
  struct Case {
    std::string file;
    std::string error;
  } cases[] = {
      {bit_file::start() + bit_file::text('a', "top") + "b",
       "BIT header cut short at offset 20 (0x14): the length of field 'b' runs past the end of the file at offset 21 "
       "(0x15)"},
      {bit_file::start() + "q", "BIT header malformed at offset 13 (0xD): unknown field key 0x71 ('q')"},
  };
  for (const Case& c : cases) {
    e2e::TempDir dir;
    dir.write("bad.bit", c.file);
    // Old content, so that the empty file at the end shows that the run emptied it before it
    // failed.
    dir.write("o.json", "old");
    e2e::RunResult run = cfgpeek(dir, {"-d", "-json", "-i", "bad.bit", "-o", "o.json"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "\nError  : (cfgpeek) [bad.bit]: " + c.error);
    EXPECT_EQ(dir.read("o.json"), "");
  }
}

}  // namespace
