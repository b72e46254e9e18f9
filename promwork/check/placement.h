// Laying an image's data out as raw bytes: every address from a base to the
// highest address that holds data, the holes filled with one byte value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "promwork/check/layout.h"

namespace promwork {

/// What laying an image out hands over.
struct PlacementTally {
  std::uint64_t bytes = 0;     ///< every byte, data and fill: the raw image's size
  std::uint64_t leadFill = 0;  ///< fill from the base up to the lowest data address
  std::uint64_t gapFill = 0;   ///< fill in the holes between the lowest and the highest address
  std::uint64_t gaps = 0;      ///< those holes
  bool operator==(const PlacementTally&) const = default;
};

/// The tally of laying `layout` out from `base`, which must not lie above
/// its lowest address; all zero for a layout without data.
inline PlacementTally planPlacement(const ImageLayout& layout, std::uint64_t base) {
  PlacementTally plan;
  if (layout.ranges.empty()) return plan;
  plan.bytes = *layout.high() - base + 1;
  plan.leadFill = *layout.low() - base;
  for (const AddressSpan& gap : layout.gaps) plan.gapFill += gap.end - gap.start + 1;
  plan.gaps = layout.gaps.size();
  return plan;
}

/// Lays data handed over in ascending address order out from a base
/// address, handing every byte in address order to `sink(bytes, n)`: the
/// fill of each hole before the data that ends it. Nothing follows the last
/// data byte.
template <class Sink>
class BytePlacer {
 public:
  BytePlacer(std::uint64_t base, std::uint8_t fill, Sink sink) : base_(base), next_(base), sink_(std::move(sink)) {
    std::memset(fillBlock_, fill, sizeof fillBlock_);
  }

  /// `n` bytes from `address` on. False, and nothing handed over, when they
  /// begin below the base or below the end of the data before.
  bool place(std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
    if (address < next_) return false;
    if (n == 0) return true;
    if (const std::uint64_t hole = address - next_; hole > 0) {
      if (started_) {
        tally_.gapFill += hole;
        ++tally_.gaps;
      } else {
        tally_.leadFill = hole;
      }
      for (std::uint64_t left = hole; left > 0;) {
        const std::size_t part = left < sizeof fillBlock_ ? static_cast<std::size_t>(left) : sizeof fillBlock_;
        sink_(fillBlock_, part);
        left -= part;
      }
    }
    sink_(bytes, n);
    started_ = true;
    next_ = address + n;
    tally_.bytes = next_ - base_;
    return true;
  }

  const PlacementTally& tally() const { return tally_; }

 private:
  std::uint64_t base_;
  std::uint64_t next_;  ///< one past the last byte handed over
  bool started_ = false;
  PlacementTally tally_;
  Sink sink_;
  std::uint8_t fillBlock_[16384];
};

}  // namespace promwork
