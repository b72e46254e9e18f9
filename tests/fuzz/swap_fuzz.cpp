// The word swap of -swap against a byte map: the input is the unit (first
// byte) and a list of ascending pieces, each a length and the gap before it;
// a piece right after the one before continues it, so words straddle pieces.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "fuzz_support.h"
#include "promwork/convert/swap.h"

namespace {

using Image = std::map<std::uint64_t, std::uint8_t>;
using fuzzing::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr promwork::SwapUnit kUnits[] = {promwork::SwapUnit::Two, promwork::SwapUnit::Four,
                                           promwork::SwapUnit::Nibble};
  const promwork::SwapUnit unit = kUnits[data[0] % 3];
  const std::uint64_t width = static_cast<std::uint64_t>(unit);

  // Each piece: its length (with the top bit, 67 times the rest, past the
  // swapper's block) and the gap before it; the bytes come from a generator.
  std::vector<std::vector<std::uint8_t>> bytes;
  std::vector<std::uint64_t> addresses;
  Image image;
  std::uint64_t end = 0;
  std::uint32_t state = 1;
  for (std::size_t i = 1; i + 2 <= size; i += 2) {
    const std::size_t n = (data[i] & 0x7Fu) * ((data[i] & 0x80u) != 0 ? 67u : 1u);
    const std::uint64_t address = end + data[i + 1];
    std::vector<std::uint8_t>& piece = bytes.emplace_back(n);
    for (std::size_t k = 0; k < n; ++k) {
      state = state * 1103515245u + 12345u;
      piece[k] = static_cast<std::uint8_t>(state >> 16);
      image[address + k] = piece[k];
    }
    addresses.push_back(address);
    end = address + n;
  }
  std::vector<promwork::DataPiece> pieces;
  for (std::size_t k = 0; k < bytes.size(); ++k) pieces.push_back({addresses[k], bytes[k].data(), bytes[k].size()});

  // The model: the lowest word only partly present, and every whole word
  // below it swapped.
  std::optional<std::uint64_t> partial;
  Image expected;
  for (auto it = image.begin(); it != image.end() && !partial;) {
    const std::uint64_t word = it->first - it->first % width;
    bool whole = true;
    for (std::uint64_t k = 0; k < width; ++k) whole = whole && image.count(word + k) != 0;
    if (!whole) {
      partial = word;
      break;
    }
    for (std::uint64_t k = 0; k < width; ++k) {
      const std::uint8_t byte = image.at(word + width - 1 - k);
      expected[word + k] = unit == promwork::SwapUnit::Nibble ? static_cast<std::uint8_t>(byte << 4 | byte >> 4) : byte;
    }
    it = image.lower_bound(word + width);
  }

  promwork::WordSwapper swapper(unit);
  Image swapped;
  std::uint64_t next = 0;
  std::optional<std::uint64_t> found;
  for (const promwork::DataPiece& piece : pieces) {
    found = swapper.add(piece, [&](std::uint64_t address, const std::uint8_t* out, std::size_t n) {
      check(address >= next && n > 0 && n % width == 0);
      for (std::size_t k = 0; k < n; ++k) swapped[address + k] = out[k];
      next = address + n;
    });
    if (found) break;
  }
  if (!found) found = swapper.finish();
  check(found == partial);
  check(swapped == expected);
  return 0;
}
