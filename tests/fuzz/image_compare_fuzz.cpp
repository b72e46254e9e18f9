// The comparison of two images, and the layout of each, against byte maps:
// the input is a list of writes to either image, in any order and
// overlapping, with the -padFF switch in its first byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "promwork/check/diff.h"
#include "promwork/check/image_reader.h"
#include "promwork/check/layout.h"

namespace {

using Image = std::map<std::uint64_t, std::uint8_t>;

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool padFF = (data[0] & 1) != 0;
  promwork::SparseImage images[2];
  Image maps[2];
  // Each write: side and length (one byte), a 16-bit address, the bytes.
  std::int64_t line = 0;
  for (std::size_t i = 1; i + 3 <= size;) {
    const int side = data[i] >> 7;
    const std::size_t n = std::min<std::size_t>(data[i] & 0x7F, size - i - 3);
    const std::uint64_t address = static_cast<std::uint64_t>(data[i + 1]) << 8 | data[i + 2];
    const std::uint8_t* bytes = data + i + 3;
    images[side].write(address, bytes, n, ++line);
    for (std::size_t k = 0; k < n; ++k) maps[side][address + k] = bytes[k];
    i += 3 + n;
  }

  promwork::SparseImagePieces first(images[0]), second(images[1]);
  promwork::DiffCollector diff(padFF);
  promwork::compareSources(first, second, diff);
  std::map<std::uint64_t, promwork::DiffKind> expected;
  for (const auto& [address, byte] : maps[0]) {
    const auto other = maps[1].find(address);
    if (other != maps[1].end()) {
      if (other->second != byte) expected[address] = promwork::DiffKind::Differ;
    } else if (!padFF || byte != 0xFF) {
      expected[address] = promwork::DiffKind::OnlyFirst;
    }
  }
  for (const auto& [address, byte] : maps[1])
    if (maps[0].count(address) == 0 && (!padFF || byte != 0xFF)) expected[address] = promwork::DiffKind::OnlySecond;
  check(diff.differingBytes() == expected.size());
  check(diff.equal() == expected.empty());
  auto next = expected.begin();
  std::uint64_t previousEnd = 0;
  for (const promwork::Difference& d : diff.differences()) {
    // Maximal runs: the next range is of another kind or not adjacent.
    check(&d == &diff.differences().front() || d.start > previousEnd);
    for (std::uint64_t a = d.start; a <= d.end; ++a, ++next)
      check(next != expected.end() && next->first == a && next->second == d.kind);
    previousEnd = d.end;
  }
  check(next == expected.end());

  // The first image's layout: its ranges are the runs of the map.
  promwork::LayoutAccumulator accumulator;
  images[0].walk([&](std::uint64_t a, const std::uint8_t* b, std::size_t n) { accumulator.add(a, b, n); });
  const promwork::ImageLayout layout = accumulator.finish();
  check(layout.bytes == maps[0].size());
  std::size_t range = 0;
  for (auto it = maps[0].begin(); it != maps[0].end(); ++it) {
    check(range < layout.ranges.size() && layout.ranges[range].start <= it->first &&
          it->first <= layout.ranges[range].end);
    if (it->first == layout.ranges[range].end) ++range;
  }
  check(range == layout.ranges.size());
  for (std::size_t k = 1; k < layout.ranges.size(); ++k) check(layout.ranges[k].start > layout.ranges[k - 1].end + 1);
  return 0;
}
