// The placement of an image's data as raw bytes (-mcs2bin) against a byte
// map: the input is the fill byte, how far below the lowest address the
// output starts (255: one above it, which must be refused), the top byte of
// every address, then a list of writes in any order and overlapping. Both
// ways the mode goes are checked: the writes placed as they come when they
// ascend, and the sparse image they make placed in address order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "promwork/check/layout.h"
#include "promwork/check/placement.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void check(bool ok) {
  if (!ok) std::abort();
}

struct Collect {
  Bytes* out;
  void operator()(const std::uint8_t* bytes, std::size_t n) const { out->insert(out->end(), bytes, bytes + n); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t fill = data[0];
  const unsigned below = data[1];
  const std::uint64_t top = std::uint64_t{data[2]} << 24;
  promwork::SparseImage image;
  std::map<std::uint64_t, std::uint8_t> map;
  struct Write {
    std::uint64_t address;
    const std::uint8_t* bytes;
    std::size_t n;
  };
  std::vector<Write> writes;
  bool ascending = true;
  std::uint64_t end = 0;
  // Each write: its length (one byte), a 16-bit address, the bytes.
  std::int64_t line = 0;
  for (std::size_t i = 3; i + 3 <= size;) {
    const std::size_t n = std::min<std::size_t>(data[i], size - i - 3);
    const std::uint64_t address = top | static_cast<std::uint64_t>(data[i + 1]) << 8 | data[i + 2];
    const std::uint8_t* bytes = data + i + 3;
    image.write(address, bytes, n, ++line);
    for (std::size_t k = 0; k < n; ++k) map[address + k] = bytes[k];
    if (n > 0) {
      ascending = ascending && address >= end;
      end = address + n;
      writes.push_back({address, bytes, n});
    }
    i += 3 + n;
  }
  if (map.empty()) return 0;
  const std::uint64_t low = map.begin()->first;
  const std::uint64_t base = below == 255 ? low + 1 : low - std::min<std::uint64_t>(below, low);

  // The model: every address from the base to the highest, holes filled.
  Bytes expected;
  promwork::PlacementTally model;
  std::uint64_t next = base;
  for (const auto& [address, byte] : map) {
    if (address > next) {
      if (next == base) {
        model.leadFill = address - next;
      } else {
        model.gapFill += address - next;
        ++model.gaps;
      }
      expected.insert(expected.end(), static_cast<std::size_t>(address - next), fill);
    }
    expected.push_back(byte);
    next = address + 1;
  }
  model.bytes = next - base;

  Bytes out;
  promwork::BytePlacer placer(base, fill, Collect{&out});
  promwork::LayoutAccumulator layout = promwork::LayoutAccumulator::rangesOnly();
  bool placed = true;
  image.walk([&](std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
    if (base > low) {
      // The lowest piece lies below the base: refused, and nothing is handed over.
      if (address == low) check(!placer.place(address, bytes, n) && out.empty() && placer.tally().bytes == 0);
      return;
    }
    placed = placer.place(address, bytes, n) && placed;
    layout.add(address, bytes, n);
  });
  if (base > low) return 0;
  check(placed);
  check(out == expected);
  check(placer.tally() == model);
  check(promwork::planPlacement(layout.finish(), base) == model);

  if (ascending) {
    Bytes streamed;
    promwork::BytePlacer direct(base, fill, Collect{&streamed});
    for (const Write& w : writes) check(direct.place(w.address, w.bytes, w.n));
    check(streamed == expected);
    check(direct.tally() == model);
  } else {
    // The first write that goes back is refused, and nothing of it is handed over.
    Bytes streamed;
    promwork::BytePlacer direct(base, fill, Collect{&streamed});
    std::size_t k = 0;
    while (direct.place(writes[k].address, writes[k].bytes, writes[k].n)) ++k;
    const std::size_t before = streamed.size();
    check(!direct.place(writes[k].address, writes[k].bytes, writes[k].n) && streamed.size() == before);
  }
  return 0;
}
