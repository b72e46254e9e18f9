// The word swap of -swap against a byte map: the input is the unit (first
// byte) and a list of ascending pieces, each a length and the gap before it;
// a piece right after the one before continues it, so words straddle pieces.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz_support.h"
#include "promwork/convert/swap.h"

namespace {

// A byte by address from 0, -1 where there is none.
using Image = std::vector<int>;
using fuzzing::check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr promwork::SwapUnit kUnits[] = {promwork::SwapUnit::Two, promwork::SwapUnit::Four,
                                           promwork::SwapUnit::Nibble};
  const promwork::SwapUnit unit = kUnits[data[0] % 3];
  const std::size_t width = static_cast<std::size_t>(unit);

  // Each piece: its length (with the top bit, 67 times the rest, past the
  // swapper's block) and the gap before it; the bytes come from a generator.
  std::vector<std::vector<std::uint8_t>> bytes;
  std::vector<std::size_t> addresses;
  std::size_t end = 0;
  std::uint32_t state = 1;
  for (std::size_t i = 1; i + 2 <= size; i += 2) {
    const std::size_t n = (data[i] & 0x7Fu) * ((data[i] & 0x80u) != 0 ? 67u : 1u);
    addresses.push_back(end + data[i + 1]);
    std::vector<std::uint8_t>& piece = bytes.emplace_back(n);
    for (std::uint8_t& byte : piece) {
      state = state * 1103515245u + 12345u;
      byte = static_cast<std::uint8_t>(state >> 16);
    }
    end = addresses.back() + n;
  }
  Image image(end + width, -1);
  std::vector<promwork::DataPiece> pieces;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    pieces.push_back({addresses[k], bytes[k].data(), bytes[k].size()});
    for (std::size_t b = 0; b < bytes[k].size(); ++b) image[addresses[k] + b] = bytes[k][b];
  }

  // The model: the lowest word only partly present, and every whole word
  // below it swapped.
  std::optional<std::uint64_t> partial;
  Image expected(image.size(), -1);
  for (std::size_t word = 0; word < end && !partial; word += width) {
    std::size_t present = 0;
    for (std::size_t k = 0; k < width; ++k) present += image[word + k] >= 0 ? 1 : 0;
    if (present > 0 && present < width) partial = word;
    if (present < width) continue;
    for (std::size_t k = 0; k < width; ++k) {
      const int byte = image[word + width - 1 - k];
      expected[word + k] = unit == promwork::SwapUnit::Nibble ? (byte << 4 & 0xF0) | byte >> 4 : byte;
    }
  }

  promwork::WordSwapper swapper(unit);
  Image swapped(image.size(), -1);
  std::uint64_t next = 0;
  std::optional<std::uint64_t> found;
  for (const promwork::DataPiece& piece : pieces) {
    found = swapper.add(piece, [&](std::uint64_t address, const std::uint8_t* out, std::size_t n) {
      check(address >= next && n > 0 && n % width == 0 && address + n <= end);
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
