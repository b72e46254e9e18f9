// Comparing two images by content: the differing ranges of two streams of
// data handed over in ascending address order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace promwork {

enum class DiffKind {
  Differ,      ///< both hold the address, with different bytes
  OnlyFirst,   ///< only the first holds it (with -padFF: a byte other than 0xFF)
  OnlySecond,  ///< only the second holds it
  Missing,     ///< the image holds it, the read-back ends before it
};

/// The word of a kind in the reports: "differ", "only-first", ...
const char* diffKindWord(DiffKind kind);

/// A maximal run of addresses of one kind, with its first bytes on each
/// side (where the side holds them).
struct Difference {
  static constexpr std::size_t kShown = 8;
  std::uint64_t start = 0;
  std::uint64_t end = 0;  ///< last address, included
  DiffKind kind = DiffKind::Differ;
  std::uint8_t first[kShown] = {};
  std::uint8_t second[kShown] = {};
};

/// Gathers the differences from the data of both images in ascending
/// address order. With padFF a byte that one side lacks counts as 0xFF.
class DiffCollector {
 public:
  explicit DiffCollector(bool padFF) : padFF_(padFF) {}

  void both(std::uint64_t address, const std::uint8_t* first, const std::uint8_t* second, std::size_t n);
  void onlyFirst(std::uint64_t address, const std::uint8_t* bytes, std::size_t n);
  void onlySecond(std::uint64_t address, const std::uint8_t* bytes, std::size_t n);
  /// The image's bytes that the read-back lacks: always differences.
  void missing(std::uint64_t address, const std::uint8_t* bytes, std::size_t n);

  const std::vector<Difference>& differences() const { return differences_; }
  std::uint64_t differingBytes() const { return differingBytes_; }
  bool equal() const { return differingBytes_ == 0; }

 private:
  void mark(std::uint64_t address, DiffKind kind, int first, int second);
  void oneSided(std::uint64_t address, const std::uint8_t* bytes, std::size_t n, DiffKind kind);

  bool padFF_;
  std::vector<Difference> differences_;
  std::uint64_t differingBytes_ = 0;
};

/// One piece of an image's data: `count` bytes from `address` on.
struct DataPiece {
  std::uint64_t address = 0;
  const std::uint8_t* bytes = nullptr;
  std::size_t count = 0;
};

/// Walks two sources side by side: each has bool next(DataPiece&), which
/// hands out its data in ascending address order, the bytes valid until its
/// next call, and returns false at its end.
template <class First, class Second>
void compareSources(First& first, Second& second, DiffCollector& diff) {
  DataPiece a, b;
  bool haveA = first.next(a);
  bool haveB = second.next(b);
  const auto advance = [](DataPiece& p, std::size_t n) {
    p.address += n;
    p.bytes += n;
    p.count -= n;
  };
  while (haveA && haveB) {
    std::size_t n;
    if (a.address < b.address) {
      n = static_cast<std::size_t>(std::min<std::uint64_t>(a.count, b.address - a.address));
      diff.onlyFirst(a.address, a.bytes, n);
      advance(a, n);
    } else if (b.address < a.address) {
      n = static_cast<std::size_t>(std::min<std::uint64_t>(b.count, a.address - b.address));
      diff.onlySecond(b.address, b.bytes, n);
      advance(b, n);
    } else {
      n = std::min(a.count, b.count);
      diff.both(a.address, a.bytes, b.bytes, n);
      advance(a, n);
      advance(b, n);
    }
    if (a.count == 0) haveA = first.next(a);
    if (b.count == 0) haveB = second.next(b);
  }
  for (; haveA; haveA = first.next(a)) diff.onlyFirst(a.address, a.bytes, a.count);
  for (; haveB; haveB = second.next(b)) diff.onlySecond(b.address, b.bytes, b.count);
}

}  // namespace promwork
