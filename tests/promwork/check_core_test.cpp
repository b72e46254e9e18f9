// The pure cores of the checks against references written here: a
// bit-at-a-time CRC, byte maps for images, and brute-force overlaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "promwork/check/crc32.h"
#include "promwork/check/diff.h"
#include "promwork/check/image_reader.h"
#include "promwork/check/layout.h"
#include "promwork/check/report.h"

namespace {

using namespace promwork;
using Image = std::map<std::uint64_t, std::uint8_t>;

// CRC-32 one bit at a time, straight from the polynomial.
std::uint32_t referenceCrc(const std::vector<std::uint8_t>& bytes) {
  // This is the reflected form: each byte enters at the low end and bits leave from bit 0. With
  // the register starting at all ones, the final inversion makes the CRC of no bytes 0, the same
  // value the tests pass to crc32Update as a start.
  std::uint32_t r = 0xFFFFFFFFu;
  for (std::uint8_t b : bytes) {
    r ^= b;
    for (int k = 0; k < 8; ++k) r = (r & 1u) != 0 ? (r >> 1) ^ 0xEDB88320u : r >> 1;
  }
  return ~r;
}

// One draw is spent on each byte and its low 8 bits are kept, so a fixed seed gives the same data
// on each run. Adding a draw anywhere shifts all data generated after it.
std::vector<std::uint8_t> randomBytes(std::mt19937& rng, std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::uint8_t& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

TEST(CheckCrc, CheckValueAndBitwiseReference) {
  const std::string check = "123456789";
  // 0xCBF43926 is the well-known CRC-32 check value for these nine digits. It guards against the
  // function and the reference being wrong in the same way.
  EXPECT_EQ(crc32Update(0, reinterpret_cast<const std::uint8_t*>(check.data()), check.size()), 0xCBF43926u);
  std::mt19937 rng(5);
  // The lengths sit on and beside 8 and 64, where code that works in blocks changes over to its
  // remainder.
  for (std::size_t n : {0, 1, 7, 8, 9, 63, 64, 1000}) {
    const std::vector<std::uint8_t> bytes = randomBytes(rng, n);
    EXPECT_EQ(crc32Update(0, bytes.data(), n), referenceCrc(bytes)) << n;
    // In two parts, split anywhere.
    const std::size_t split = n / 3;
    // A returned CRC must be usable as the start of the next call, final inversion included. For n
    // = 1 the split is 0, so the empty first part has to hand 0 on unchanged; for 1000 it falls at
    // 333.
    EXPECT_EQ(crc32Update(crc32Update(0, bytes.data(), split), bytes.data() + split, n - split), referenceCrc(bytes));
  }
}

TEST(CheckCrc, ErasedRunsInLogarithmicStepsMatchTheBytes) {
  std::mt19937 rng(9);
  // Lengths at and around powers of two, an empty run, and an odd length above a million exercise
  // different sets of bits in n.
  for (std::uint64_t n : {0ull, 1ull, 63ull, 64ull, 65ull, 4095ull, 65536ull, 1000003ull}) {
    std::vector<std::uint8_t> bytes = randomBytes(rng, 5);
    // Five random bytes come first so that the fill starts from an ordinary CRC and not just from
    // 0. The reference then runs over the real bytes, with the whole fill written out.
    const std::uint32_t before = crc32Update(0, bytes.data(), bytes.size());
    bytes.insert(bytes.end(), n, 0xFF);
    EXPECT_EQ(crc32FillFF(before, n), referenceCrc(bytes)) << n;
  }
}

TEST(CheckCrc, AgreesWithPythonZlib) {
  if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 with zlib not found";
  std::mt19937 rng(3);
  const std::vector<std::uint8_t> bytes = randomBytes(rng, 300);
  std::string hex;
  // Each value is followed by a comma, the last one too, which Python accepts in a list.
  for (std::uint8_t b : bytes) hex += std::to_string(b) + ",";
  const std::string command = "python3 -c 'import zlib; print(zlib.crc32(bytes([" + hex + "]) + b\"\\xff\" * 100000))'";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  unsigned long long expected = 0;
  ASSERT_EQ(std::fscanf(pipe, "%llu", &expected), 1);
  pclose(pipe);
  ByteSums sums;
  sums.add(bytes.data(), bytes.size());
  // Python gets the 100000 erased bytes written out, while ByteSums gets only their count.
  // Agreement shows that add and fillFF together continue one CRC.
  sums.fillFF(100000);
  EXPECT_EQ(sums.crc, expected);
}

TEST(CheckSums, ByteSumsAreModuloTheirWidth) {
  ByteSums sums;
  const std::vector<std::uint8_t> bytes(70000, 0xAB);
  sums.add(bytes.data(), bytes.size());
  sums.fillFF(3);
  // The total is 11970000 + 765 = 11970765. Its low 8 bits are 205 and its low 16 bits 43213, so
  // both narrow sums really wrap, while the 32-bit one holds the whole total.
  const std::uint64_t total = 70000ull * 0xAB + 3 * 0xFF;
  EXPECT_EQ(sums.sum8(), total & 0xFF);
  EXPECT_EQ(sums.sum16(), total & 0xFFFF);
  EXPECT_EQ(sums.sum32(), total & 0xFFFFFFFF);
  EXPECT_EQ(sums.size, 70003u);
}

// The layout a byte map calls for.
struct ReferenceLayout {
  std::vector<AddressSpan> ranges;
  std::vector<AddressSpan> gaps;
  std::vector<std::uint8_t> span;    // lowest to highest, holes 0xFF
  std::vector<std::uint8_t> window;  // the read window, holes 0xFF
};

ReferenceLayout referenceLayout(const Image& image, ReadWindow window) {
  ReferenceLayout out;
  for (const auto& [address, byte] : image) {
    // The map is walked in ascending order, so a byte either directly follows the last range or
    // opens a new one. Ends are inclusive: addresses 0, 1 and 5 give 0-1 and 5-5, and the gap 2-4.
    if (!out.ranges.empty() && out.ranges.back().end + 1 == address) out.ranges.back().end = address;
    else out.ranges.push_back({address, address});
  }
  // Starting at 1 pairs each range with the one before it, so an image with one range or none has
  // no gaps.
  for (std::size_t k = 1; k < out.ranges.size(); ++k)
    out.gaps.push_back({out.ranges[k - 1].end + 1, out.ranges[k].start - 1});
  // An empty image has no first or last address to read, so its span stays empty.
  if (!image.empty())
    for (std::uint64_t a = image.begin()->first; a <= image.rbegin()->first; ++a)
      out.span.push_back(image.count(a) != 0 ? image.at(a) : 0xFF);
  // The window is filled whether or not it meets the data; one wholly outside the image is all
  // 0xFF, and one of size 0 is empty.
  for (std::uint64_t a = window.start; a < window.start + window.size; ++a)
    out.window.push_back(image.count(a) != 0 ? image.at(a) : 0xFF);
  return out;
}

void expectLayout(const ImageLayout& layout, const Image& image, ReadWindow window) {
  const ReferenceLayout ref = referenceLayout(image, window);
  EXPECT_EQ(layout.bytes, image.size());
  EXPECT_EQ(layout.ranges, ref.ranges);
  EXPECT_EQ(layout.gaps, ref.gaps);
  EXPECT_EQ(layout.sums.crc, referenceCrc(ref.span));
  EXPECT_EQ(layout.sums.size, ref.span.size());
  // The sum is kept in 64 bits and compared unmasked, so this checks the accumulator's full total
  // and not its narrowed forms.
  std::uint64_t sum = 0;
  for (std::uint8_t b : ref.span) sum += b;
  EXPECT_EQ(layout.sums.sum, sum);
  // This has to be an ASSERT, because the lines after it dereference the window.
  ASSERT_TRUE(layout.window.has_value());
  EXPECT_EQ(layout.window->crc, referenceCrc(ref.window));
  EXPECT_EQ(layout.window->size, window.size);
}

// Random records: some ascending runs, some going back over others.
struct Written {
  std::uint64_t address;
  std::vector<std::uint8_t> bytes;
  // The number by which overlaps() names this record.
  std::int64_t line;
};

std::vector<Written> randomRecords(std::mt19937& rng, bool ascending, std::size_t count) {
  std::vector<Written> out;
  std::uint64_t at = rng() % 64;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t n = 1 + rng() % 40;
    // Going back picks any address from 0 to the current one, so a record may cover part of an
    // earlier one, several, or none. Ascending records skip this and cannot overlap, since the
    // position has moved past the bytes before.
    if (!ascending && rng() % 3 == 0) at = rng() % (at + 1);
    out.push_back({at, randomBytes(rng, n), static_cast<std::int64_t>(k + 1)});
    // At least three times in four the next record starts right after this one, so neighbouring
    // records have to merge into one range. Otherwise up to 4999 addresses are skipped.
    at += n + (rng() % 4 == 0 ? rng() % 5000 : 0);
  }
  return out;
}

TEST(CheckLayout, AscendingDataAgainstAByteMap) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20; ++round) {
    const std::vector<Written> records = randomRecords(rng, true, 1 + rng() % 60);
    // The window may start before, inside or after the data and may be empty; its ends need not
    // match any record.
    const ReadWindow window{rng() % 200, rng() % 20000};
    LayoutAccumulator accumulator(window);
    Image image;
    for (const Written& w : records) {
      // Each record is offered to accepts before it is added; ascending input must never be turned
      // down.
      ASSERT_TRUE(accumulator.accepts(w.address));
      accumulator.add(w.address, w.bytes.data(), w.bytes.size());
      for (std::size_t i = 0; i < w.bytes.size(); ++i) image[w.address + i] = w.bytes[i];
    }
    expectLayout(accumulator.finish(), image, window);
  }
}

// With no bytes the span is empty and its CRC is 0, but the window was asked for and still counts
// as four erased bytes.
TEST(CheckLayout, NoDataHasNoRangesAndAnErasedWindow) {
  LayoutAccumulator accumulator(ReadWindow{0x100, 4});
  const ImageLayout layout = accumulator.finish();
  EXPECT_FALSE(layout.low().has_value());
  EXPECT_EQ(layout.sums.size, 0u);
  EXPECT_EQ(layout.sums.crc, 0u);
  EXPECT_EQ(layout.window->crc, referenceCrc({0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(CheckLayout, RecordsGoingBackThroughTheSparseImage) {
  std::mt19937 rng(13);
  for (int round = 0; round < 20; ++round) {
    const std::vector<Written> records = randomRecords(rng, false, 1 + rng() % 80);
    SparseImage sparse;
    Image image;
    for (const Written& w : records) {
      sparse.write(w.address, w.bytes.data(), w.bytes.size(), w.line);
      for (std::size_t i = 0; i < w.bytes.size(); ++i) image[w.address + i] = w.bytes[i];  // the later wins
    }
    const ReadWindow window{rng() % 100, rng() % 9000};
    LayoutAccumulator accumulator(window);
    // The sparse image has already settled which write wins, so the accumulator sees each address
    // once. That is why its byte count must equal the size of the map, not the sum of the record
    // lengths.
    sparse.walk([&](std::uint64_t a, const std::uint8_t* b, std::size_t n) { accumulator.add(a, b, n); });
    expectLayout(accumulator.finish(), image, window);

    // Every pair of records sharing an address, the first shared one.
    std::vector<RecordOverlap> expected;
    for (std::size_t i = 0; i < records.size(); ++i)
      for (std::size_t j = i + 1; j < records.size(); ++j) {
        const std::uint64_t from = std::max(records[i].address, records[j].address);
        const std::uint64_t to =
            std::min(records[i].address + records[i].bytes.size(), records[j].address + records[j].bytes.size());
        // The end is exclusive, so records that only touch do not overlap. Eight bytes at 0x10 and
        // eight at 0x14 share 0x14 to 0x17 and are listed once, at 0x14.
        if (from < to) expected.push_back({from, {records[i].line, records[j].line}});
      }
    // The vectors are compared element by element, so overlaps() must return this order: by
    // address, then by the earlier line, then by the later one.
    std::sort(expected.begin(), expected.end(), [](const RecordOverlap& a, const RecordOverlap& b) {
      return std::tie(a.address, a.lines[0], a.lines[1]) < std::tie(b.address, b.lines[0], b.lines[1]);
    });
    EXPECT_EQ(sparse.overlaps(), expected);
  }
}

// The differences a byte map of each side calls for, address by address.
std::vector<std::pair<std::uint64_t, DiffKind>> referenceDiff(const Image& a, const Image& b, bool padFF) {
  std::map<std::uint64_t, DiffKind> out;
  for (const auto& [address, byte] : a) {
    const auto other = b.find(address);
    if (other != b.end()) {
      // An address both sides hold differs only by value; padFF plays no part here, so 0xFF
      // against 0x12 is a difference in either mode.
      if (other->second != byte) out[address] = DiffKind::Differ;
    } else if (!padFF || byte != 0xFF) {
      out[address] = DiffKind::OnlyFirst;
    }
  }
  // The first pass dealt with each address of a, so only those missing from it are left. The map
  // puts the results of both passes in address order.
  for (const auto& [address, byte] : b)
    if (a.count(address) == 0 && (!padFF || byte != 0xFF)) out[address] = DiffKind::OnlySecond;
  return {out.begin(), out.end()};
}

// Ranges are opened out into single addresses, ends included, so the comparison with the reference
// does not depend on where the collector splits a range.
std::vector<std::pair<std::uint64_t, DiffKind>> expand(const DiffCollector& diff) {
  std::vector<std::pair<std::uint64_t, DiffKind>> out;
  for (const Difference& d : diff.differences())
    for (std::uint64_t a = d.start; a <= d.end; ++a) out.emplace_back(a, d.kind);
  return out;
}

TEST(CheckDiff, TwoImagesAgainstByteMaps) {
  std::mt19937 rng(17);
  for (int round = 0; round < 40; ++round) {
    SparseImage images[2];
    Image maps[2];
    // The second starts as a copy of the first, then changes here and there.
    const std::vector<Written> records = randomRecords(rng, false, 1 + rng() % 40);
    for (int side = 0; side < 2; ++side)
      for (const Written& w : records) {
        std::vector<std::uint8_t> bytes = w.bytes;
        // The value is 1 to 255 and never 0, so the chosen byte is sure to change in this record,
        // though a later record may still write over it.
        if (side == 1 && rng() % 4 == 0) bytes[rng() % bytes.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        // A record erased on one side only gives 0xFF bytes that may face a missing address, the
        // case in which padFF changes the answer.
        if (side == 1 && rng() % 5 == 0) std::fill(bytes.begin(), bytes.end(), 0xFF);
        if (rng() % 8 == 0) continue;  // a record only one side has
        images[side].write(w.address, bytes.data(), bytes.size(), w.line);
        for (std::size_t i = 0; i < bytes.size(); ++i) maps[side][w.address + i] = bytes[i];
      }
    for (const bool padFF : {false, true}) {
      // The pieces and the collector are built anew for each setting, so nothing of the first
      // comparison carries over into the second.
      SparseImagePieces first(images[0]), second(images[1]);
      DiffCollector diff(padFF);
      compareSources(first, second, diff);
      const auto expected = referenceDiff(maps[0], maps[1], padFF);
      EXPECT_EQ(expand(diff), expected) << "round " << round << " padFF " << padFF;
      EXPECT_EQ(diff.differingBytes(), expected.size());
      EXPECT_EQ(diff.equal(), expected.empty());
    }
  }
}

TEST(CheckDiff, RangesKeepTheirFirstBytesAndSplitAtAKindChange) {
  const std::uint8_t a[] = {1, 2, 3, 4, 5};
  const std::uint8_t b[] = {1, 9, 9, 4, 5};
  DiffCollector diff(false);
  // Of the addresses 0x10 to 0x14 only 0x11 (2 against 9) and 0x12 (3 against 9) differ. They form
  // one range, and the equal bytes around them are not stored, so first[0] is the 2 from 0x11.
  diff.both(0x10, a, b, 5);
  diff.onlyFirst(0x15, a, 2);
  ASSERT_EQ(diff.differences().size(), 2u);
  const Difference& d = diff.differences()[0];
  EXPECT_EQ(d.start, 0x11u);
  EXPECT_EQ(d.end, 0x12u);
  EXPECT_EQ(d.first[0], 2);
  EXPECT_EQ(d.second[1], 9);
  EXPECT_EQ(diff.differences()[1].kind, DiffKind::OnlyFirst);
  EXPECT_EQ(diff.differences()[1].start, 0x15u);
  // Two differing bytes and two held by the first side alone make 4; the count covers all kinds.
  EXPECT_EQ(diff.differingBytes(), 4u);
}

TEST(CheckReport, NumbersAndJsonStrings) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0", 0},
      {"4096", 4096},
      {"0x1000", 0x1000},
      {"0XfFfF", 0xFFFF},
      {"4294967295", 0xFFFFFFFF},
      {"0x100000000", std::nullopt},
      {"", std::nullopt},
      {"0x", std::nullopt},
      {"-1", std::nullopt},
      {"12k", std::nullopt},
  };
  // The limit is inclusive: 0xFFFFFFFF passes and one more does not. The whole text has to be a
  // number, so a bare prefix, a sign or a trailing letter gives no value at all.
  for (const Case& c : cases) EXPECT_EQ(parseCheckNumber(c.text, 0xFFFFFFFF), c.value) << c.text;
  EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  EXPECT_EQ(hexAddress(0xABC), "0x00000ABC");
}

}  // namespace
