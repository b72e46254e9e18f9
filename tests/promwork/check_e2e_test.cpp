// -compare, -verify and -info end to end: against srec_cmp, srec_info,
// objcopy and cmp, and against byte maps built here, on generated files in
// every shape the reader takes and on the corpus of real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "e2e.h"
#include "image_files.h"
#include "mcs_text.h"
#include "promwork/check/crc32.h"
#include "promwork_run.h"

namespace {

namespace fs = std::filesystem;
using image_files::haveTool;
using image_files::Image;
using image_files::imageOf;
using image_files::plainFile;
using image_files::randomRecords;
using image_files::Record;
using image_files::Shape;
using image_files::shell;
using image_files::writeFile;
using mcs_text::Bytes;
using promwork_run::runPromwork;

using Spans = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

Spans spansOf(const std::set<std::uint64_t>& addresses) {
  Spans out;
  for (std::uint64_t a : addresses) {
    // The set is in ascending order, so each address either extends the last span or starts a new
    // one. Ends are inclusive: 1, 2, 3 and 7 give 1-3 and 7-7.
    if (!out.empty() && out.back().second + 1 == a) out.back().second = a;
    else out.emplace_back(a, a);
  }
  return out;
}

// srec_cmp -v's report: for each kind, the addresses it lists.
std::map<std::string, std::set<std::uint64_t>> srecCmpReport(const std::string& text) {
  std::map<std::string, std::set<std::uint64_t>> out;
  std::string kind;
  std::string words = text;
  // Brackets and commas become spaces, so addresses and headings stand alone as tokens wherever
  // they were attached to punctuation.
  for (char& c : words)
    if (c == '(' || c == ')' || c == ',') c = ' ';
  std::istringstream in(words);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    // A heading sets the kind for all addresses after it, until the next heading. The word before
    // "only:" tells the left file, which is our first, from the right one.
    if (t == "Different:") kind = "differ";
    else if (t == "only:" && i > 0) kind = tokens[i - 1] == "Left" ? "only-first" : "only-second";
    // Words before the first heading, and those that do not start with a digit, are not addresses
    // and are passed over.
    if (kind.empty() || t.empty() || !std::isdigit(static_cast<unsigned char>(t[0]))) continue;
    // Base 0 lets the prefix decide, so 0x40 is read as hexadecimal.
    const std::uint64_t from = std::stoull(t, nullptr, 0);
    std::uint64_t to = from;
    // A range arrives as three tokens, the start, a dash and the end. Skipping two here and one in
    // the loop header goes past the end address, which would otherwise be taken again as a single
    // one.
    if (i + 2 < tokens.size() && tokens[i + 1] == "-") {
      to = std::stoull(tokens[i + 2], nullptr, 0);
      i += 2;
    }
    for (std::uint64_t a = from; a <= to; ++a) out[kind].insert(a);
  }
  return out;
}

// Our JSON report: for each kind, the addresses of its ranges.
std::map<std::string, std::set<std::uint64_t>> ourReport(const std::string& json) {
  std::map<std::string, std::set<std::uint64_t>> out;
  std::size_t at = 0;
  while ((at = json.find("{\"start\": ", at)) != std::string::npos) {
    unsigned long long start = 0, end = 0;
    char kind[32] = {};
    // The width 31 leaves room for the terminating zero in the 32-byte buffer. An object without
    // all three fields ends the scan.
    if (std::sscanf(json.c_str() + at, "{\"start\": %llu, \"end\": %llu, \"kind\": \"%31[a-z-]\"", &start, &end,
                    kind) != 3)
      break;
    // Ranges are opened out into addresses here as well, so both reports can be compared even if
    // the two programs split their ranges differently.
    for (std::uint64_t a = start; a <= end; ++a) out[kind].insert(a);
    // Without this step the search would find the same object again and never end.
    ++at;
  }
  return out;
}

// Whether every named file in `dir` parses as JSON (python3 reads them all
// at once, when it is there).
bool validJson(const e2e::TempDir& dir, const std::vector<std::string>& names) {
  // Without python3 the check is passed over and counts as a success, so the tests that call it
  // still run.
  if (!haveTool("python3")) return true;
  // The line feed is needed, as Python does not take a for statement after an import on the same
  // line. A file that fails to parse raises an exception, which makes the exit status nonzero.
  std::string command = "python3 -c 'import json, sys\nfor f in sys.argv[1:]: json.load(open(f))'";
  for (const std::string& name : names) command += " " + name;
  int status = 0;
  shell(dir, command + " >/dev/null 2>&1", &status);
  return status == 0;
}

// Tests pick a shape with the round number modulo a literal 4, so a shape added here is not used
// until those expressions change too. The first entry keeps all the defaults.
const Shape kShapes[] = {
    {},
    {.crlf = true, .lowerCase = true},
    {.comments = true, .spread = true},
    {.crlf = true, .lowerCase = true, .comments = true, .spread = true},
};

TEST(CheckCompare, AgreesWithSrecCmpOnGeneratedFiles) {
  if (!haveTool("srec_cmp")) GTEST_SKIP() << "srec_cmp not found";
  std::mt19937 rng(23);
  e2e::TempDir dir;
  std::vector<std::string> reports;
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const Shape& shape = kShapes[round % 4];
    std::vector<Record> first = randomRecords(rng, round % 2 == 0);
    // The second file starts as a copy, and each change below is made about half the time. Some
    // rounds can therefore leave the files equal, which tests the status 0 path too.
    std::vector<Record> second = first;
    // A changed byte, a missing record, an extra one, a record moved.
    if (rng() % 2 == 0) second[rng() % second.size()].bytes[0] ^= 0x5A;
    if (rng() % 2 == 0) second.erase(second.begin() + static_cast<long>(rng() % second.size()));
    if (rng() % 2 == 0) second.push_back({0x30000 + static_cast<std::uint32_t>(rng() % 64), {1, 2, 3}});
    // Moving the first record to the end changes the image only where it overlaps others, since
    // the record written last wins.
    if (rng() % 2 == 0) std::rotate(second.begin(), second.begin() + 1, second.end());
    std::vector<std::int64_t> lines;
    dir.write("a.mcs", writeFile(first, shape, lines));
    dir.write("b.mcs", writeFile(second, shape, lines));
    // The peer reads plain files built from the finished byte maps, so overlaps and unusual shapes
    // are left to our reader alone while both programs compare the same bytes.
    dir.write("a-plain.mcs", plainFile(imageOf(first)));
    dir.write("b-plain.mcs", plainFile(imageOf(second)));

    int peerStatus = 0;
    const auto peer =
        srecCmpReport(shell(dir, "srec_cmp a-plain.mcs -intel b-plain.mcs -intel -v 2>/dev/null", &peerStatus));
    const std::string report = "r" + std::to_string(round) + ".json";
    reports.push_back(report);
    const e2e::RunResult run = runPromwork(dir, {"-d", "-i", "a.mcs", "b.mcs", "-o", report, "-compare", "-json"});
    // Our statuses keep three outcomes apart: 0 for equal, 2 for different and 1 for an error. The
    // peer's status is only used as zero or nonzero.
    EXPECT_EQ(run.status, peerStatus == 0 ? 0 : 2) << run.err;
    EXPECT_EQ(ourReport(dir.read(report)), peer) << dir.read(report);
  }
  // The reports carry the round in their names so that all of them are still there to be parsed in
  // one go at the end.
  EXPECT_TRUE(validJson(dir, reports));
}

TEST(CheckCompare, PadFFCountsAMissingByteAsErased) {
  if (!haveTool("srec_cmp")) GTEST_SKIP() << "srec_cmp not found";
  e2e::TempDir dir;
  // 0x10-0x13 only in the first (two erased bytes), 0x40-0x41 only in the second.
  dir.write("a.mcs", mcs_text::lines({mcs_text::record(0, 0, Bytes(16, 7)),
                                      mcs_text::record(0, 0x10, {0xFF, 0x12, 0xFF, 0x34}), ":00000001FF"}));
  dir.write("b.mcs", mcs_text::lines(
                         {mcs_text::record(0, 0, Bytes(16, 7)), mcs_text::record(0, 0x40, {1, 0xFF}), ":00000001FF"}));
  // With -padFF the 0xFF bytes at 0x10, 0x12 and 0x41 equal a missing byte and drop out. That
  // leaves 0x11, 0x13 and 0x40, which are 17, 19 and 64 in the decimal JSON, and it splits the
  // first record into two ranges.
  e2e::RunResult run = runPromwork(dir, {"-d", "-i", "a.mcs", "b.mcs", "-o", "r.json", "-compare", "-json", "-padFF"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(dir.read("r.json"),
            "{\"equal\": false, \"differences\": [\n"
            "  {\"start\": 17, \"end\": 17, \"kind\": \"only-first\"},\n"
            "  {\"start\": 19, \"end\": 19, \"kind\": \"only-first\"},\n"
            "  {\"start\": 64, \"end\": 64, \"kind\": \"only-second\"}\n"
            "], \"differing_bytes\": 3}\n");
  // The peer, both sides filled with 0xFF over the same span, finds the same addresses.
  int status = 0;
  // The fill ends before 0x42, so it just covers the last record at 0x40 and 0x41.
  const auto peer = srecCmpReport(
      shell(dir, "srec_cmp a.mcs -intel -fill 0xFF 0 0x42 b.mcs -intel -fill 0xFF 0 0x42 -v 2>/dev/null", &status));
  // After filling, both sides hold a byte at each address, so the peer no longer knows which side
  // lacked one. The kinds are merged and only the addresses are compared.
  std::set<std::uint64_t> all;
  for (const auto& [kind, addresses] : peer) all.insert(addresses.begin(), addresses.end());
  EXPECT_EQ(all, (std::set<std::uint64_t>{17, 19, 64}));
  // Without -padFF every one-sided byte differs.
  run = runPromwork(dir, {"-d", "-i", "a.mcs", "b.mcs", "-o", "r.txt", "-compare"});
  EXPECT_EQ(run.status, 2);
  // The four bytes of the first record are now one range, and its 0xFF bytes are listed as data.
  // With the two bytes at 0x40 this makes 6 in 2 ranges.
  EXPECT_NE(dir.read("r.txt").find("only-first   0x00000010 - 0x00000013           4  FF 12 FF 34\n"),
            std::string::npos)
      << dir.read("r.txt");
  EXPECT_NE(promwork_run::console(run).find("==> MCS files [a.mcs] and [b.mcs] differ: [6] bytes in 2 range(s)\n"),
            std::string::npos)
      << run.err;
}

TEST(CheckCompare, ErrorsAreNotDifferences) {
  e2e::TempDir dir;
  const std::string good = mcs_text::lines({mcs_text::record(0, 0, {1, 2, 3, 4}), ":00000001FF"});
  dir.write("a.mcs", good);
  // The record's bytes add up to 0x0E, so its checksum should be 0xF2; the file says F1. The data
  // still equals that of a.mcs, which is why the -nochecksumtest case below ends as equal.
  dir.write("bad-sum.mcs", ":0400000001020304F1\n:00000001FF\n");
  dir.write("bad-char.mcs", ":0400000001020304F2\nxyz\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"-i", "a.mcs", "-o", "r.txt", "-compare"}, 1, "-compare needs exactly 2 input files, not [1]"},
      {{"-i", "a.mcs", "a.mcs", "a.mcs", "-o", "r.txt", "-compare"}, 1, "not [3]"},
      {{"-i", "a.mcs", "bad-sum.mcs", "-o", "r.txt", "-compare"},
       1,
       "[Line 1]: Checksum mismatch: Specified [F1] != Computed [F2]"},
      {{"-i", "a.mcs", "bad-sum.mcs", "-o", "r.txt", "-compare", "-nochecksumtest"}, 0, "are equal"},
      {{"-i", "bad-char.mcs", "a.mcs", "-o", "r.txt", "-compare"}, 1, "Invalid char [xyz]; may not be an MCS file"},
      {{"-i", "a.mcs", "missing.mcs", "-o", "r.txt", "-compare"}, 1, "missing.mcs"},
  };
  // A wrong number of files, a bad checksum, a bad character and a missing file must all end with
  // 1, never with the 2 that means the images differ.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-d"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const e2e::RunResult run = runPromwork(dir, args);
    EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

// cmp -l's differing offsets (1-based in its output) of two files.
std::set<std::uint64_t> cmpOffsets(const e2e::TempDir& dir, const std::string& a, const std::string& b) {
  std::istringstream in(shell(dir, "cmp -l " + a + " " + b + " 2>/dev/null"));
  std::set<std::uint64_t> out;
  // Each line of cmp -l starts with the offset, followed by the two byte values. stoull stops
  // after the first number, and taking 1 away turns it into an offset from 0.
  for (std::string line; std::getline(in, line);) out.insert(std::stoull(line) - 1);
  return out;
}

TEST(CheckVerify, AgreesWithObjcopyAndCmp) {
  if (!haveTool("objcopy") || !haveTool("cmp")) GTEST_SKIP() << "objcopy or cmp not found";
  std::mt19937 rng(31);
  e2e::TempDir dir;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<Record> records = randomRecords(rng, round % 2 == 0);
    std::vector<std::int64_t> lines;
    dir.write("image.mcs", writeFile(records, kShapes[round % 4], lines));
    dir.write("plain.mcs", plainFile(imageOf(records)));
    // The part as programmed: the image from its lowest address, holes erased.
    shell(dir, "objcopy -I ihex -O binary --gap-fill 0xFF plain.mcs part.bin");
    const Image image = imageOf(records);
    const std::uint64_t low = image.begin()->first;
    std::string readback = dir.readBytes("part.bin");
    // The file must reach from the lowest to the highest address, or the indexing into it below
    // would go wrong.
    ASSERT_EQ(readback.size(), image.rbegin()->first + 1 - low);
    // Damage: a flipped data byte, a hole byte that is not erased, a short read.
    std::set<std::uint64_t> damaged;
    // Rounds 0 and 4 get no flipped byte, which leaves round 0 as a match unless it has a hole,
    // and even then it matches without -padFF.
    if (round % 4 != 0) {
      const std::uint64_t at = std::next(image.begin(), static_cast<long>(rng() % image.size()))->first;
      readback[at - low] = static_cast<char>(readback[at - low] ^ 0x11);
      damaged.insert(at);
    }
    std::uint64_t hole = 0;
    // 0 can stand for no hole because the search starts at low, which is itself a data address, so
    // any hole found lies above it.
    for (std::uint64_t a = low; a <= image.rbegin()->first && hole == 0; ++a)
      if (image.count(a) == 0) hole = a;
    // An erased hole would read 0xFF; 0x00 makes it a difference that only -padFF should see.
    if (hole != 0) readback[hole - low] = 0x00;
    const bool shortRead = round % 3 == 1;
    // The byte cut off is the one at the highest address, which always holds data. It must
    // therefore be reported as missing, and the hole always stays inside the file.
    if (shortRead) readback.resize(readback.size() - 1);
    dir.write("readback.bin", readback);

    const std::string base = std::to_string(low);
    e2e::RunResult run =
        runPromwork(dir, {"-d", "-i", "image.mcs", "readback.bin", "-o", "v.json", "-verify", "-json", "-base", base});
    auto ours = ourReport(dir.read("v.json"));
    std::set<std::uint64_t> found = ours["differ"];
    // cmp -l on the part as programmed finds the same data bytes (and the hole, which
    // only -padFF checks).
    std::set<std::uint64_t> expected;
    // cmp compares only as far as the shorter file goes, so a byte cut off is not among these
    // offsets, just as we report it as missing and not as differing.
    for (std::uint64_t offset : cmpOffsets(dir, "part.bin", "readback.bin")) expected.insert(low + offset);
    expected.erase(hole);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(ours["missing"].size(), shortRead ? 1u : 0u);
    // A changed hole alone does not count here, but a short read does, so round 4 ends with 2
    // though no data byte was flipped.
    EXPECT_EQ(run.status, expected.empty() && !shortRead ? 0 : 2) << run.err;

    run = runPromwork(
        dir, {"-d", "-i", "image.mcs", "readback.bin", "-o", "v.json", "-verify", "-json", "-padFF", "-base", base});
    ours = ourReport(dir.read("v.json"));
    // With -padFF the hole appears as a byte that only the read-back has, while the differing data
    // bytes stay the same as before.
    EXPECT_EQ(ours["only-second"], hole != 0 ? std::set<std::uint64_t>{hole} : std::set<std::uint64_t>{});
    EXPECT_EQ(ours["differ"], expected);
  }
}

TEST(CheckVerify, BaseAndInputErrors) {
  e2e::TempDir dir;
  // The image holds four bytes at 0x100, and the read-back has the same four. They match only when
  // the base puts the read-back's first byte at 0x100, written in either hexadecimal or decimal.
  dir.write("image.mcs", mcs_text::lines({mcs_text::record(0, 0x100, {1, 2, 3, 4}), ":00000001FF"}));
  dir.write("part.bin", std::string("\x01\x02\x03\x04", 4));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{"-base", "0x100"}, 0, "==> read-back [part.bin] matches MCS file [image.mcs]"},
      {{"-base", "256"}, 0, "matches"},
      {{"-base", "0x101"},
       1,
       "MCS file [image.mcs] holds bytes below the read-back's base [0x00000101], the first at [0x00000100]"},
      {{"-base", "0x1g"}, 1, "invalid base addr [0x1g]"},
      {{"-base", "0xFC"}, 2, "differs from MCS file [image.mcs]: [4] bytes in 1 range(s)"},
  };
  // A base above the image's first byte is an error with status 1, since that byte could not be in
  // the read-back. With base 0xFC the read-back covers 0xFC to 0xFF, so all four image bytes are
  // missing, and that is a difference with status 2.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-d", "-i", "image.mcs", "part.bin", "-o", "v.txt", "-verify"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const e2e::RunResult run = runPromwork(dir, args);
    EXPECT_EQ(run.status, c.status) << c.message << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The last, -base 0xFC: the image's four bytes lie beyond the read-back's end.
  EXPECT_NE(dir.read("v.txt").find("missing      0x00000100 - 0x00000103           4  01 02 03 04\n"),
            std::string::npos)
      << dir.read("v.txt");
  const e2e::RunResult run = runPromwork(dir, {"-d", "-i", "image.mcs", "-o", "v.txt", "-verify"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("-verify needs exactly 2 input files (MCS image, read-back), not [1]"), std::string::npos);
}

// The -info JSON of a byte map, as far as it follows from the map.
std::string spansJson(const Spans& spans) {
  // The text must match the report to the character, spaces included, since it is looked up as a
  // substring. Addresses are decimal and ends inclusive; no spans give an empty pair of brackets.
  std::string out = "[";
  for (std::size_t k = 0; k < spans.size(); ++k)
    out += (k > 0 ? ", " : "") +
           ("{\"start\": " + std::to_string(spans[k].first) + ", \"end\": " + std::to_string(spans[k].second) + "}");
  return out + "]";
}

// The image must not be empty, as the first and last ranges are read without a check. The sums run
// over the whole span with holes taken as 0xFF, while the byte count covers only the addresses
// that hold data.
std::string expectedLayoutJson(const Image& image) {
  std::set<std::uint64_t> addresses;
  for (const auto& [a, b] : image) addresses.insert(a);
  const Spans ranges = spansOf(addresses);
  Spans gaps;
  for (std::size_t k = 1; k < ranges.size(); ++k) gaps.emplace_back(ranges[k - 1].second + 1, ranges[k].first - 1);
  Bytes span;
  for (std::uint64_t a = ranges.front().first; a <= ranges.back().second; ++a)
    span.push_back(image.count(a) != 0 ? image.at(a) : 0xFF);
  std::uint64_t sum = 0;
  for (std::uint8_t b : span) sum += b;
  // The @sums mark is not part of the report. It divides the text into two pieces that the caller
  // looks up separately, so what the report prints between them does not matter.
  return "\"bytes\": " + std::to_string(image.size()) + ", \"low\": " + std::to_string(ranges.front().first) +
         ", \"high\": " + std::to_string(ranges.back().second) + ",\n   \"ranges\": " + spansJson(ranges) +
         ",\n   \"gaps\": " + spansJson(gaps) + ",\n" + "@sums \"sum8\": " + std::to_string(sum & 0xFF) +
         ", \"sum16\": " + std::to_string(sum & 0xFFFF) + ", \"sum32\": " + std::to_string(sum & 0xFFFFFFFF) +
         ", \"crc32\": " + std::to_string(promwork::crc32Update(0, span.data(), span.size()));
}

TEST(CheckInfo, GeneratedFilesAgainstAByteMap) {
  std::mt19937 rng(29);
  e2e::TempDir dir;
  std::vector<std::string> reports;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::vector<Record> records = randomRecords(rng, round % 3 == 0);
    std::vector<std::int64_t> lines;
    dir.write("a.mcs", writeFile(records, kShapes[round % 4], lines));
    const std::string report = "r" + std::to_string(round) + ".json";
    reports.push_back(report);
    const e2e::RunResult run = runPromwork(dir, {"-d", "-i", "a.mcs", "-o", report, "-info", "-json"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string json = dir.read(report);
    const std::string expected = expectedLayoutJson(imageOf(records));
    const std::size_t sums = expected.find("@sums ");
    EXPECT_NE(json.find(expected.substr(0, sums)), std::string::npos) << json << "\nexpected\n" << expected;
    // The mark is 6 characters long with its space, and skipping it leaves the sums as the report
    // writes them.
    EXPECT_NE(json.find(expected.substr(sums + 6)), std::string::npos) << json << "\nexpected\n" << expected;
    // This counts records as written, so one wholly covered by a later one still counts.
    EXPECT_NE(json.find("\"data\": " + std::to_string(records.size()) + ","), std::string::npos);
    // Every pair of records that share addresses, with the lines they end on.
    std::vector<std::tuple<std::uint64_t, std::int64_t, std::int64_t>> overlaps;
    for (std::size_t i = 0; i < records.size(); ++i)
      for (std::size_t j = i + 1; j < records.size(); ++j) {
        const std::uint64_t from = std::max(records[i].address, records[j].address);
        // A pair that only touches has no shared address and is left out; otherwise the first
        // shared address is the higher of the two starts.
        if (from < std::min(records[i].address + records[i].bytes.size(), records[j].address + records[j].bytes.size()))
          overlaps.emplace_back(from, std::min(lines[i], lines[j]), std::max(lines[i], lines[j]));
      }
    // Tuples sort by address, then by the lower line, then by the higher, which is the order the
    // report must list them in.
    std::sort(overlaps.begin(), overlaps.end());
    // The closing bracket is left off here and added in the check, so that an extra overlap at the
    // end of the report makes the search fail.
    std::string overlapJson = "\"overlaps\": [";
    for (std::size_t k = 0; k < overlaps.size(); ++k)
      overlapJson += (k > 0 ? ", " : "") + ("{\"address\": " + std::to_string(std::get<0>(overlaps[k])) +
                                            ", \"lines\": [" + std::to_string(std::get<1>(overlaps[k])) + ", " +
                                            std::to_string(std::get<2>(overlaps[k])) + "]}");
    EXPECT_NE(json.find(overlapJson + "]"), std::string::npos) << json << "\nexpected\n" << overlapJson;
  }
  EXPECT_TRUE(validJson(dir, reports));
}

TEST(CheckInfo, ChecksumErrorsStartAddressReadRangeAndMaxSize) {
  e2e::TempDir dir;
  // The first record moves the base to 0x10000, so the data lies at 0x10010 to 0x10017. The two
  // data records add up to 0x1E and 0x32, so their checksums should be 0xE2 and 0xCE (226 and
  // 206), not E1 and C8. The start address 0x00012345 is 74565.
  dir.write("a.mcs",
            ":020000040001F9\n:0400100001020304E1\n:0400140005060708C8\n:04000005000123458E\n"
            ":00000001FF\n");
  // -readrange takes the size first and then the start: 0x20 bytes from 65536, one in hexadecimal
  // and one in decimal. Checksum errors are listed in the report and end the run with 2, not 1.
  e2e::RunResult run =
      runPromwork(dir, {"-d", "-i", "a.mcs", "-o", "r.json", "-info", "-json", "-readrange", "0x20", "65536"});
  EXPECT_EQ(run.status, 2) << run.err;
  const std::string json = dir.read("r.json");
  EXPECT_NE(json.find("\"checksum_errors\": [{\"line\": 2, \"specified\": 225, \"computed\": 226}, "
                      "{\"line\": 3, \"specified\": 200, \"computed\": 206}]"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"start_address\": 74565"), std::string::npos) << json;
  // 16 erased bytes, the eight data bytes, eight erased bytes.
  Bytes window(16, 0xFF);
  for (int b = 1; b <= 8; ++b) window.push_back(static_cast<std::uint8_t>(b));
  window.insert(window.end(), 8, 0xFF);
  // 24 erased bytes and the values 1 to 8 give 6120 + 36 = 6156. That fits in 16 bits, so only
  // sum8 is cut, to 12.
  std::uint64_t sum = 0;
  for (std::uint8_t b : window) sum += b;
  EXPECT_NE(json.find("\"range\": {\"start\": 65536, \"size\": 32, \"sum8\": " + std::to_string(sum & 0xFF) +
                      ", \"sum16\": " + std::to_string(sum & 0xFFFF) + ", \"sum32\": " + std::to_string(sum) +
                      ", \"crc32\": " + std::to_string(promwork::crc32Update(0, window.data(), window.size())) + "}"),
            std::string::npos)
      << json;
  EXPECT_TRUE(validJson(dir, {"r.json"}));
  // Without the test no errors are listed, and the run ends well.
  run = runPromwork(dir, {"-d", "-i", "a.mcs", "-o", "r.json", "-info", "-json", "-nochecksumtest"});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(dir.read("r.json").find("\"checksum_errors\": []"), std::string::npos);
  // The size budget: the highest address is 0x10017.
  run = runPromwork(dir, {"-d", "-i", "a.mcs", "-o", "r.txt", "-info", "-maxsize", "0x10018", "-nochecksumtest"});
  EXPECT_EQ(run.status, 0) << run.err;
  run = runPromwork(dir, {"-d", "-i", "a.mcs", "-o", "r.txt", "-info", "-maxsize", "65559", "-nochecksumtest"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("MCS file [a.mcs] spans [0x00010010 -> 0x00010017], 65560 bytes from address 0: over "
                         "-maxsize 65559"),
            std::string::npos)
      << run.err;
  // A number that cannot be read stops the run with 1, and the message quotes the text as it was
  // given.
  run = runPromwork(dir, {"-d", "-i", "a.mcs", "-o", "r.txt", "-info", "-readrange", "0x20", "0xg"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("invalid -readrange [0x20 0xg]"), std::string::npos) << run.err;
  run = runPromwork(dir, {"-d", "-i", "a.mcs", "-o", "r.txt", "-info", "-maxsize", "big"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("invalid size [big]"), std::string::npos) << run.err;
}

TEST(CheckCorpus, InfoRangesAsSrecInfoAndCompareAsSrecCmp) {
  const std::vector<fs::path> files = corpus::files();
  if (files.empty()) GTEST_SKIP() << "no corpus of real files at " << corpus::directory();
  // All three tools are needed: one lists the ranges, one compares, and srec_cat makes the altered
  // copies.
  if (!haveTool("srec_info") || !haveTool("srec_cmp") || !haveTool("srec_cat")) GTEST_SKIP() << "srecord not found";
  e2e::TempDir dir;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string in = file.string();
    // srec_info's "Data:" ranges, hex without 0x.
    std::string peer = shell(dir, "srec_info '" + in + "' -intel 2>/dev/null");
    Spans peerRanges;
    const std::size_t data = peer.find("Data:");
    ASSERT_NE(data, std::string::npos) << peer;
    // The 5 is the length of the heading. The addresses after it are read as a start, a dash and
    // an end, until no further group of three can be read.
    std::istringstream words(peer.substr(data + 5));
    for (std::string from, dash, to; words >> from >> dash >> to;)
      peerRanges.emplace_back(std::stoull(from, nullptr, 16), std::stoull(to, nullptr, 16));
    const e2e::RunResult run = runPromwork(dir, {"-d", "-i", in, "-o", "r.json", "-info", "-json"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The list is matched together with its brackets and the line end, so a range too many or too
    // few fails.
    EXPECT_NE(dir.read("r.json").find("\"ranges\": " + spansJson(peerRanges) + ",\n"), std::string::npos)
        << dir.read("r.json") << "\n"
        << peer;

    // The same bytes rewritten in other records are equal; one changed byte is not.
    shell(dir, "srec_cat '" + in + "' -intel -o same.mcs -intel -line-length=44 2>/dev/null");
    // The byte at 0x40 is first taken out and then generated as 0x5A, which works whether or not
    // the file had one there. If it was 0x5A already the files are equal, so the expected result
    // is taken from the peer and not fixed here.
    shell(dir, "srec_cat '" + in +
                   "' -intel -exclude 0x40 0x41 -generate 0x40 0x41 -constant 0x5A -o changed.mcs "
                   "-intel 2>/dev/null");
    for (const char* other : {"same.mcs", "changed.mcs"}) {
      int peerStatus = 0;
      const auto peerReport =
          srecCmpReport(shell(dir, "srec_cmp '" + in + "' -intel " + other + " -intel -v 2>/dev/null", &peerStatus));
      const e2e::RunResult compared = runPromwork(dir, {"-d", "-i", in, other, "-o", "c.json", "-compare", "-json"});
      // The peer's status decides between 0 and 2, so a status of 1, an error on a real file,
      // fails in both cases.
      EXPECT_EQ(compared.status, peerStatus == 0 ? 0 : 2) << other << compared.err;
      EXPECT_EQ(ourReport(dir.read("c.json")), peerReport) << other;
    }
  }
}

}  // namespace
