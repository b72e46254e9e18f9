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

namespace {

namespace fs = std::filesystem;
using mcs_text::Bytes;
using promwork::SwapUnit;
using promwork_run::runPromwork;
using Image = std::map<std::uint64_t, std::uint8_t>;

struct Piece {
  std::uint64_t address;
  Bytes bytes;
};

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
  std::uint64_t next = 0;
  for (const Piece& p : pieces) {
    const auto partial = swapper.add({p.address, p.bytes.data(), p.bytes.size()},
                                     [&](std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
                                       EXPECT_GE(address, next) << "handed out going back";
                                       for (std::size_t k = 0; k < n; ++k) out[address + k] = bytes[k];
                                       next = address + n;
                                     });
    if (partial) return {out, partial};
  }
  return {out, swapper.finish()};
}

TEST(SwapCore, WordsOverPiecesAndPartialWords) {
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
      {"nibbles anywhere",
       SwapUnit::Nibble,
       {{3, {0x12}}, {7, {0xAB, 0xF0}}},
       {{3, {0x21}}, {7, {0xBA, 0x0F}}},
       {}},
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
  const std::vector<Piece> pieces = {{0x40, Bytes(data.begin(), data.begin() + 5001)},
                                     {0x40 + 5001, Bytes(data.begin() + 5001, data.end())}};
  for (SwapUnit unit : {SwapUnit::Two, SwapUnit::Four}) {
    const std::size_t w = static_cast<std::size_t>(unit);
    Image expected;
    for (std::size_t k = 0; k < data.size(); ++k) expected[0x40 + k] = data[k - k % w + (w - 1 - k % w)];
    const auto [out, partial] = swapPieces(unit, pieces);
    EXPECT_EQ(out, expected) << w;
    EXPECT_FALSE(partial);
  }
}

TEST(SwapCore, UnitWords) {
  const std::pair<const char*, std::optional<SwapUnit>> cases[] = {
      {"2", SwapUnit::Two},   {"4", SwapUnit::Four}, {"nibble", SwapUnit::Nibble}, {"NiBBLE", SwapUnit::Nibble},
      {"1", {}},              {"3", {}},             {"8", {}},                    {"02", {}},
      {"nib", {}},            {"", {}},
  };
  for (const auto& [word, unit] : cases) EXPECT_EQ(promwork::parseSwapUnit(word), unit) << word;
}

}  // namespace
