// -swap: the word swap over pieces against the bytes it must give, and end to
// end against srec_cat -byte-swap, a byte map of the input and the corpus of
// real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "corpus.h"
#include "e2e.h"
#include "mcs_text.h"
#include "promwork/convert/swap.h"
#include "promwork_run.h"
#include "written_mcs.h"

namespace {

namespace fs = std::filesystem;
using mcs_text::Bytes;
using promwork::SwapUnit;
using promwork_run::runPromwork;
using Image = std::map<std::uint64_t, std::uint8_t>;

// A run of bytes at consecutive addresses, the first at `address`. The tests use it both as input
// to the swapper and as a record of an MCS file.
struct Piece {
  std::uint64_t address;
  Bytes bytes;
};

// Flattens pieces to one byte per address, so two lists that cut the same data differently compare
// equal. Where pieces overlap, the later one wins.
Image imageOf(const std::vector<Piece>& pieces) {
  Image image;
  for (const Piece& p : pieces)
    for (std::size_t k = 0; k < p.bytes.size(); ++k) image[p.address + k] = p.bytes[k];
  return image;
}

// The swapper's output over the pieces, and the partial word it names.
std::pair<Image, std::optional<std::uint64_t>> swapPieces(SwapUnit unit, const std::vector<Piece>& pieces) {
  promwork::WordSwapper swapper(unit);
  Image out;
  // The first address not yet handed out. The callback checks each block against it, so output may
  // skip ahead over a hole but may not go back or overlap.
  std::uint64_t next = 0;
  for (const Piece& p : pieces) {
    const auto partial = swapper.add({p.address, p.bytes.data(), p.bytes.size()},
                                     [&](std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
                                       EXPECT_GE(address, next) << "handed out going back";
                                       for (std::size_t k = 0; k < n; ++k) out[address + k] = bytes[k];
                                       next = address + n;
                                     });
    // A partial word ends the run at once. What was handed out before it is still returned, so a
    // case can expect both whole words and the address of the broken one.
    if (partial) return {out, partial};
  }
  // A word still held after the last piece can only be reported here, because add() cannot know
  // that no further bytes follow.
  return {out, swapper.finish()};
}

TEST(SwapCore, WordsOverPiecesAndPartialWords) {
  // `partial` is the start of the incomplete word, not the address of the missing or first byte:
  // data from 0x11 names the pair at 0x10, and a quad entered at 6 is named as 4. Nibble swaps
  // work inside one byte, so they have no partial words and may start anywhere.
  struct Case {
    const char* name;
    SwapUnit unit;
    std::vector<Piece> pieces;
    std::vector<Piece> expected;
    std::optional<std::uint64_t> partial;
  } cases[] = {
      {"pairs", SwapUnit::Two, {{0, {1, 2, 3, 4}}}, {{0, {2, 1, 4, 3}}}, {}},
      {"a pair across pieces", SwapUnit::Two, {{0, {1, 2, 3}}, {3, {4, 5, 6}}}, {{0, {2, 1, 4, 3, 6, 5}}}, {}},
      {"a quad from three pieces",
       SwapUnit::Four,
       {{4, {1}}, {5, {2}}, {6, {3, 4, 5, 6, 7, 8}}},
       {{4, {4, 3, 2, 1, 8, 7, 6, 5}}},
       {}},
      {"words apart keep their addresses",
       SwapUnit::Four,
       {{0, {1, 2, 3, 4}}, {0x10000, {5, 6, 7, 8}}},
       {{0, {4, 3, 2, 1}}, {0x10000, {8, 7, 6, 5}}},
       {}},
      {"an odd start", SwapUnit::Two, {{0x11, {1, 2}}}, {}, 0x10},
      {"a quad begun in its middle", SwapUnit::Four, {{0, {1, 2, 3, 4}}, {6, {5, 6}}}, {{0, {4, 3, 2, 1}}}, 4},
      {"a held pair not continued", SwapUnit::Two, {{0, {1, 2, 3}}, {4, {5, 6}}}, {{0, {2, 1}}}, 2},
      {"the data ends inside a quad", SwapUnit::Four, {{8, {1, 2, 3, 4, 5}}}, {{8, {4, 3, 2, 1}}}, 12},
      {"nibbles anywhere", SwapUnit::Nibble, {{3, {0x12}}, {7, {0xAB, 0xF0}}}, {{3, {0x21}}, {7, {0xBA, 0x0F}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [out, partial] = swapPieces(c.unit, c.pieces);
    EXPECT_EQ(out, imageOf(c.expected));
    EXPECT_EQ(partial, c.partial);
  }
}

TEST(SwapCore, PiecesLongerThanItsBlock) {
  // 10000 bytes in two pieces that split a quad, past the swapper's block.
  const Bytes data = mcs_text::pseudoRandom(10000, 5);
  // 5001 is 4 * 1250 + 1, so the cut leaves one byte of a pair or quad in the first piece and the
  // rest in the second.
  const std::vector<Piece> pieces = {{0x40, Bytes(data.begin(), data.begin() + 5001)},
                                     {0x40 + 5001, Bytes(data.begin() + 5001, data.end())}};
  for (SwapUnit unit : {SwapUnit::Two, SwapUnit::Four}) {
    const std::size_t w = static_cast<std::size_t>(unit);
    Image expected;
    // Mirrors each offset within its word: for w = 4, offset 5 takes the byte at 4 + (3 - 1) = 6.
    // Offsets can stand in for addresses only because 0x40 is a multiple of both word sizes.
    for (std::size_t k = 0; k < data.size(); ++k) expected[0x40 + k] = data[k - k % w + (w - 1 - k % w)];
    const auto [out, partial] = swapPieces(unit, pieces);
    EXPECT_EQ(out, expected) << w;
    EXPECT_FALSE(partial);
  }
}

TEST(SwapCore, UnitWords) {
  // The digits must match exactly, so "02" is refused although its value is 2. Only the word
  // nibble shows mixed case, and a shortened form of it is not accepted.
  const std::pair<const char*, std::optional<SwapUnit>> cases[] = {
      {"2", SwapUnit::Two},
      {"4", SwapUnit::Four},
      {"nibble", SwapUnit::Nibble},
      {"NiBBLE", SwapUnit::Nibble},
      {"1", {}},
      {"3", {}},
      {"8", {}},
      {"02", {}},
      {"nib", {}},
      {"", {}},
  };
  for (const auto& [word, unit] : cases) EXPECT_EQ(promwork::parseSwapUnit(word), unit) << word;
}

// The swapped image as a model: every word of the unit turned round.
Image swappedImage(const Image& image, SwapUnit unit) {
  // The enumerator's number is used as the word length in bytes. For Nibble it has to be 1, which
  // makes the address formula below leave every address as it is.
  const std::uint64_t w = static_cast<std::uint64_t>(unit);
  Image out;
  for (const auto& [address, byte] : image) {
    const std::uint64_t word = address - address % w;
    // For w = 4 the byte at 0x11 goes to 0x10 + (3 - 1) = 0x12. For nibbles the shifts work on an
    // int, so the cast has to drop the bits above the low byte: 0xAB gives 0xABA and then 0xBA.
    out[word + (w - 1 - address % w)] =
        unit == SwapUnit::Nibble ? static_cast<std::uint8_t>(byte << 4 | byte >> 4) : byte;
  }
  return out;
}

// An MCS file of the pieces as records in the given order, a type 04 record
// before each that needs one, and `tail` before the end-of-file record.
std::string mcsFile(const std::vector<Piece>& records, const std::string& tail = "") {
  std::string text;
  // No address has -1 as its upper half, so the first record gets a type 04 record even on page 0.
  std::int64_t upper = -1;
  for (const Piece& r : records) {
    // Any change of page counts, also one back to an earlier page, which shuffled records need to
    // keep their addresses.
    if (static_cast<std::int64_t>(r.address >> 16) != upper) {
      upper = static_cast<std::int64_t>(r.address >> 16);
      text += mcs_text::record(4, 0, {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)}) + "\n";
    }
    // The offset is that of the record's first byte. A record may run past the end of its page,
    // and no type 04 record is put inside it.
    text += mcs_text::record(0, static_cast<int>(r.address & 0xFFFF), r.bytes) + "\n";
  }
  return text + tail + ":00000001FF\n";
}

// Runs of whole quads near a page's end, cut into records of 1 to 40 bytes
// at any byte (words straddle records), none across a page; shuffled when
// `ascending` is false.
std::vector<Piece> randomRecords(std::mt19937& rng, bool ascending) {
  std::vector<Piece> records;
  // The start lies between 0xFF00 and 0xFFBC on a multiple of 4. Up to four runs of at most 96
  // bytes can then reach or cross 0x10000.
  std::uint64_t at = 0xFF00 + 4 * (rng() % 48);
  for (int run = 0; run < 4; ++run) {
    const Bytes data = mcs_text::pseudoRandom(4 * (1 + rng() % 24), static_cast<std::uint32_t>(rng()));
    for (std::size_t done = 0; done < data.size();) {
      std::size_t n = std::min<std::size_t>(1 + rng() % 40, data.size() - done);
      // Cuts the record at the page end: at 0xFFFA at most 6 bytes are taken, and the next record
      // starts at 0x10000.
      n = std::min<std::size_t>(n, 0x10000 - ((at + done) & 0xFFFF));
      records.push_back(
          {at + done, Bytes(data.begin() + static_cast<long>(done), data.begin() + static_cast<long>(done + n))});
      done += n;
    }
    // The gap is 0 to 240 bytes and a multiple of 4, so runs may touch but never overlap, and no
    // quad is left partial. Without that, the swaps by 2 and 4 would be refused.
    at += data.size() + 4 * (rng() % 3) * (1 + rng() % 30);
  }
  if (!ascending) std::shuffle(records.begin(), records.end(), rng);
  return records;
}

// The output of `promwork -swap`: its records keep the rules of -reclen 16,
// and both peers read it back to the image `expected`.
void expectSwapped(const e2e::TempDir& dir, const std::string& name, const Image& expected) {
  // The text is parsed for the record rules as well as read by the peers, because a peer could
  // read the right image from a file whose records break them.
  const written_mcs::Parsed parsed = written_mcs::parse(dir.read(name));
  EXPECT_EQ(parsed.problem, "");
  EXPECT_EQ(written_mcs::ruleProblem(parsed.records, 16), "");
  for (e2e::Peer peer : e2e::kPeers) {
    bool ok = false;
    EXPECT_EQ(e2e::peerImage(peer, dir / name, ok), expected) << e2e::peerName(peer);
    EXPECT_TRUE(ok) << e2e::peerName(peer);
  }
}

TEST(SwapE2e, AgreesWithSrecCatAndTheModelOnGeneratedFiles) {
  if (!e2e::haveTool("srec_cat") || !e2e::haveTool("objcopy")) GTEST_SKIP() << "srec_cat or objcopy not found";
  std::mt19937 rng(41);
  e2e::TempDir dir;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Even rounds write the records in ascending order and odd rounds shuffle them. The expected
    // image is the same for either order, as it is keyed by address.
    const std::vector<Piece> records = randomRecords(rng, round % 2 == 0);
    dir.write("in.mcs", mcsFile(records));
    const Image image = imageOf(records);
    for (const char* word : {"2", "4", "NIBBLE"}) {
      SCOPED_TRACE(word);
      const SwapUnit unit = *promwork::parseSwapUnit(word);
      const e2e::RunResult run =
          runPromwork(dir, {"-d", "-i", "in.mcs", "-o", "out.mcs", "-swap", word, "-reclen", "16"});
      ASSERT_EQ(run.status, 0) << run.err;
      Image expected = swappedImage(image, unit);
      // The srec_cat comparison covers 2 and 4 only; the nibble swap is checked against the model
      // alone.
      if (unit != SwapUnit::Nibble) {
        // The peer's swap, read by objcopy, is the model's.
        ASSERT_EQ(std::system(("cd '" + dir.path().string() + "' && srec_cat in.mcs -intel -byte-swap " + word +
                               " -o peer.mcs -intel 2>/dev/null")
                                  .c_str()),
                  0);
        bool ok = false;
        EXPECT_EQ(e2e::peerImage(e2e::Peer::Objcopy, dir / "peer.mcs", ok), expected);
      }
      expectSwapped(dir, "out.mcs", expected);
    }
  }
}

TEST(SwapE2e, StartAddressKeptAndRecordsAcrossAPage) {
  e2e::TempDir dir;
  // Pairs from 0xFFFC to 0x10008 in records of 5 bytes, and a start address.
  const Bytes data = mcs_text::iota(12, 0x10);
  // The three records start at 0xFFFC, 0x10001 and 0x10006, and the last holds only 2 bytes. The
  // first runs over the page end, and its fifth byte pairs with the first byte of the second
  // record.
  std::vector<Piece> records;
  for (std::size_t k = 0; k < data.size(); k += 5)
    records.push_back({0xFFFC + k, Bytes(data.begin() + static_cast<long>(k),
                                         data.begin() + static_cast<long>(std::min<std::size_t>(k + 5, 12)))});
  const std::string start = mcs_text::record(5, 0, {0x00, 0x01, 0x23, 0x45});
  // Both kinds of start record, type 05 and type 03, must come out unchanged just before the
  // end-of-file record.
  for (const std::string& startRecord : {start, mcs_text::record(3, 0, {0x12, 0x34, 0x56, 0x78})}) {
    // The last two records are exchanged, so the addresses go back from 0x10006 to 0x10001 and the
    // output has to be put in order again.
    dir.write("in.mcs", mcsFile({records[0], records[2], records[1]}, startRecord + "\n"));
    const e2e::RunResult run = runPromwork(dir, {"-d", "-i", "in.mcs", "-o", "out.mcs", "-swap", "2", "-reclen", "16"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The output splits at the page although the input did not: 4 bytes at 0xFFFC, then a type 04
    // record and the other 8 bytes in one record at offset 0.
    EXPECT_EQ(
        dir.read("out.mcs"),
        mcs_text::lines({":020000020000FC", mcs_text::record(0, 0xFFFC, {0x11, 0x10, 0x13, 0x12}), ":020000040001F9",
                         mcs_text::record(0, 0, {0x15, 0x14, 0x17, 0x16, 0x19, 0x18, 0x1B, 0x1A}), startRecord,
                         ":00000001FF"}));
    EXPECT_NE(promwork_run::console(run).find("==> [12] bytes swapped into MCS file [out.mcs]\n"), std::string::npos)
        << run.err;
  }
}

TEST(SwapE2e, RefusalsAndPartialWords) {
  e2e::TempDir dir;
  // Records that go back are no error in themselves; what counts is whether each word is complete
  // once all are read. Bytes 0 and 1 given around a record at 0x10 make a whole pair, while byte 1
  // alone leaves the pair at 0 partial. In the checksum cases the bytes 04 01 02 03 04 add up to
  // 0x0E, so the right checksum is F2.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string message;
  } cases[] = {
      {"W missing", {"-swap"}, mcsFile({{0, {1, 2}}}), 1, "promwork: specify -swap 2, 4 or nibble"},
      {"W 3", {"-swap", "3"}, mcsFile({{0, {1, 2}}}), 1, "promwork: specify -swap 2, 4 or nibble"},
      {"W 8", {"-swap", "8"}, mcsFile({{0, {1, 2}}}), 1, "promwork: specify -swap 2, 4 or nibble"},
      {"an odd start",
       {"-swap", "2"},
       mcsFile({{0x11, {1, 2, 3}}}),
       1,
       "the 2-byte word at [0x00000010] is only partly present in MCS file [in.mcs]"},
      {"the data ends inside a quad",
       {"-swap", "4"},
       mcsFile({{0x20000, {1, 2, 3, 4, 5, 6}}}),
       1,
       "the 4-byte word at [0x00020004]"},
      {"a hole inside a quad", {"-swap", "4"}, mcsFile({{0, {1, 2}}, {3, {4}}}), 1, "the 4-byte word at [0x00000000]"},
      {"records going back, still partial",
       {"-swap", "2"},
       mcsFile({{0x10, {1, 2}}, {0x01, {5}}}),
       1,
       "the 2-byte word at [0x00000000]"},
      {"records going back complete a word",
       {"-swap", "2"},
       mcsFile({{0, {1}}, {0x10, {2, 3}}, {1, {4}}}),
       0,
       "==> [4] bytes swapped"},
      {"a checksum error",
       {"-swap", "2"},
       ":0400000001020304F1\n:00000001FF\n",
       1,
       "[Line 1]: Checksum mismatch: Specified [F1] != Computed [F2]"},
      {"a checksum error not tested",
       {"-swap", "2", "-nochecksumtest"},
       ":0400000001020304F1\n:00000001FF\n",
       0,
       "==> [4] bytes swapped"},
      {"two inputs", {"in.mcs", "-swap", "2"}, mcsFile({{0, {1, 2}}}), 1, "-swap needs exactly 1 input file, not [2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("in.mcs", c.input);
    // The input name stands last so that a case can start its own arguments with another file
    // name, which then counts as a second input of -i.
    std::vector<std::string> args = {"-d", "-o", "out.mcs", "-i", "in.mcs"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const e2e::RunResult run = runPromwork(dir, args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // The message is looked for in the error stream for successful runs too, where it is the line
    // with the number of bytes swapped.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A word only partly present leaves the output empty.
    if (c.message.find("partly present") != std::string::npos) {
      EXPECT_EQ(dir.readBytes("out.mcs"), "");
    }
  }
}

// The command's standard output, run in `dir`; empty when it fails.
std::string shellOutput(const e2e::TempDir& dir, const std::string& command) {
  std::FILE* pipe = popen(("cd '" + dir.path().string() + "' && " + command + " 2>/dev/null").c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  // The exit status is known only once the pipe is closed. Output read before a failure is
  // dropped, so callers see a failed command as empty text.
  return pclose(pipe) == 0 ? out : std::string();
}

// srec_info's address ranges of a file: [start, end] pairs.
std::vector<std::pair<std::uint64_t, std::uint64_t>> dataRanges(const e2e::TempDir& dir, const std::string& name) {
  // The name goes into the shell command as it is, so a path that may hold spaces must come
  // already quoted, as the corpus test does.
  const std::string info = shellOutput(dir, "srec_info " + name + " -intel");
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  const std::size_t data = info.find("Data:");
  if (data == std::string::npos) return ranges;
  std::istringstream words(info.substr(data + 5));
  // Takes three words at a time, start, dash and end, and stops at the first incomplete group. The
  // numbers are hexadecimal without a prefix, hence the base 16, and the end address is itself
  // part of the range.
  for (std::string from, dash, to; words >> from >> dash >> to;)
    ranges.emplace_back(std::stoull(from, nullptr, 16), std::stoull(to, nullptr, 16));
  return ranges;
}

TEST(SwapCorpus, AgreesWithSrecCatOrNamesThePartialWord) {
  const std::vector<fs::path> files = corpus::files();
  if (files.empty()) GTEST_SKIP() << "no corpus of real files at " << corpus::directory();
  if (!e2e::haveTool("srec_cat") || !e2e::haveTool("srec_info") || !e2e::haveTool("objcopy"))
    GTEST_SKIP() << "srecord or objcopy not found";
  e2e::TempDir dir;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string in = "'" + file.string() + "'";
    const auto ranges = dataRanges(dir, in);
    // An empty list also stands for a failed srec_info, so a file it cannot read fails here and
    // does not pass as one without partial words.
    ASSERT_FALSE(ranges.empty());
    for (SwapUnit unit : {SwapUnit::Two, SwapUnit::Four}) {
      const std::uint64_t w = static_cast<std::uint64_t>(unit);
      const std::string word = std::to_string(w);
      SCOPED_TRACE(word);
      const e2e::RunResult run =
          runPromwork(dir, {"-d", "-i", file.string(), "-o", "out.mcs", "-swap", word, "-reclen", "16"});
      // A word is partly present where a range starts or ends inside it.
      std::optional<std::uint64_t> partial;
      // The end is inclusive, so the edge to test is end + 1: a range ending at 0x20005 has its
      // edge at 0x20006, and for quads that names the word at 0x20004. Only the first such word is
      // kept, as promwork stops at one.
      for (const auto& [start, end] : ranges)
        for (std::uint64_t edge : {start, end + 1})
          if (edge % w != 0 && !partial) partial = edge - edge % w;
      if (partial) {
        EXPECT_EQ(run.status, 1);
        char address[16];
        // Padded to eight digits because the message is compared as text.
        std::snprintf(address, sizeof address, "0x%08llX", static_cast<unsigned long long>(*partial));
        EXPECT_NE(run.err.find("word at [" + std::string(address) + "] is only partly present"), std::string::npos)
            << run.err;
        continue;
      }
      ASSERT_EQ(run.status, 0) << run.err;
      // The same bytes as the peer's swap at the same addresses, in records of -reclen 16.
      shellOutput(dir, "srec_cat " + in + " -intel -byte-swap " + word + " -o peer.mcs -intel");
      bool ok = false, peerOk = false;
      const std::string ours = e2e::objcopyToBinary(dir / "out.mcs", ok);
      // The && order matters: peerOk is set by the call in the middle and may only be read after
      // it.
      EXPECT_TRUE(ok && ours == e2e::objcopyToBinary(dir / "peer.mcs", peerOk) && peerOk);
      // A binary image from objcopy begins at the lowest address, so it would not show data moved
      // as a whole. The ranges catch that, and they must equal the input's because a swap moves
      // bytes only within complete words.
      EXPECT_EQ(dataRanges(dir, "out.mcs"), ranges);
      EXPECT_EQ(dataRanges(dir, "peer.mcs"), ranges);
      const written_mcs::Parsed parsed = written_mcs::parse(dir.read("out.mcs"));
      EXPECT_EQ(parsed.problem, "");
      EXPECT_EQ(written_mcs::ruleProblem(parsed.records, 16), "");
    }
  }
}

}  // namespace
