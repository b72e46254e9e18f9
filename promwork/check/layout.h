// The layout of an image as data: its ranges, gaps, overlaps and sums,
// gathered from the data of its records in address order, or from a sparse
// image when the records go back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "promwork/check/crc32.h"

namespace promwork {

/// Addresses first to last, both included.
struct AddressSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  bool operator==(const AddressSpan&) const = default;
};

/// X bytes from address Y (-readrange X Y): the bytes a part of that size holds.
struct ReadWindow {
  std::uint64_t start = 0;
  std::uint64_t size = 0;
};

/// What LayoutAccumulator gathers.
struct ImageLayout {
  std::uint64_t bytes = 0;          ///< distinct addresses holding data
  std::vector<AddressSpan> ranges;  ///< contiguous data, in address order
  std::vector<AddressSpan> gaps;    ///< the holes between the ranges
  ByteSums sums;                    ///< from the lowest to the highest address, holes as 0xFF
  std::optional<ByteSums> window;   ///< over the read window, holes and bytes outside as 0xFF
  std::uint64_t windowStart = 0;    ///< the read window's first address

  std::optional<std::uint64_t> low() const {
    return ranges.empty() ? std::nullopt : std::optional(ranges.front().start);
  }
  std::optional<std::uint64_t> high() const { return ranges.empty() ? std::nullopt : std::optional(ranges.back().end); }
};

/// Gathers the layout from data handed over in ascending address order.
class LayoutAccumulator {
 public:
  explicit LayoutAccumulator(std::optional<ReadWindow> window = std::nullopt);
  /// One that gathers the ranges and gaps only: its layout's sums stay zero.
  static LayoutAccumulator rangesOnly();

  /// True when data at `address` keeps the order: no byte below the end of
  /// the data so far.
  bool accepts(std::uint64_t address) const { return layout_.ranges.empty() || address >= next_; }
  /// `n` data bytes from `address` on; accepts(address) must hold.
  void add(std::uint64_t address, const std::uint8_t* bytes, std::size_t n);
  /// The layout; the accumulator is spent.
  ImageLayout finish();

 private:
  ImageLayout layout_;
  bool sums_ = true;
  std::uint64_t next_ = 0;  ///< one past the last data byte
  std::optional<ReadWindow> readWindow_;
  std::uint64_t windowNext_ = 0;  ///< the window's first byte not yet summed
};

/// One pair of records that share addresses: the first shared address and
/// the lines of both, the earlier first.
struct RecordOverlap {
  std::uint64_t address = 0;
  std::int64_t lines[2] = {0, 0};
  bool operator==(const RecordOverlap& other) const {
    return address == other.address && lines[0] == other.lines[0] && lines[1] == other.lines[1];
  }
};

/// The bytes of an image in pages of 4 KiB, each with a map of the bytes
/// present, and the extent of every record written, for images whose
/// records do not come in address order. A later write wins.
class SparseImage {
 public:
  static constexpr std::size_t kPageSize = 4096;

  /// `n` bytes from `address` on (below 2^32, not wrapping), from the
  /// record at `line`.
  void write(std::uint64_t address, const std::uint8_t* bytes, std::size_t n, std::int64_t line);

  /// Hands every run of present bytes to `take(address, bytes, n)` in
  /// address order; a run ends at least at each page end.
  template <class Take>
  void walk(Take&& take) const {
    for (const auto& [index, page] : pages_) {
      std::size_t i = 0;
      while (i < kPageSize) {
        while (i < kPageSize && !page->present(i)) ++i;
        const std::size_t from = i;
        while (i < kPageSize && page->present(i)) ++i;
        if (i > from) take(std::uint64_t{index} * kPageSize + from, page->data + from, i - from);
      }
    }
  }

  /// Every pair of records that share addresses, by address and lines
  /// (sorts the record extents in place).
  std::vector<RecordOverlap> overlaps();

  /// The memory the pages and the record extents take, roughly.
  std::size_t memoryBytes() const;

 private:
  struct Page {
    std::uint8_t data[kPageSize];
    std::uint64_t presentBits[kPageSize / 64] = {};
    bool present(std::size_t i) const { return (presentBits[i / 64] >> (i % 64) & 1u) != 0; }
  };
  struct Extent {
    std::uint64_t start;
    std::uint64_t end;  ///< one past the last byte
    std::int64_t line;
  };
  std::map<std::uint64_t, std::unique_ptr<Page>> pages_;
  std::vector<Extent> extents_;
};

}  // namespace promwork
