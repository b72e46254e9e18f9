/*
 * Gathers where an image's data lies and what it sums to. LayoutAccumulator takes data in
 * ascending address order, merges touching pieces into ranges and sums the holes as 0xFF; finish()
 * comes last, since it moves the layout out. SparseImage takes records in any order, keeping their
 * bytes in pages and their extents in a list, and finds shared addresses from the extents alone.
 */
#include "promwork/check/layout.h"

#include <algorithm>
#include <cstring>

namespace promwork {

LayoutAccumulator::LayoutAccumulator(std::optional<ReadWindow> window) : readWindow_(window) {
  if (readWindow_) {
    layout_.window = ByteSums{};
    layout_.windowStart = readWindow_->start;
    windowNext_ = readWindow_->start;
  }
}

LayoutAccumulator LayoutAccumulator::rangesOnly() {
  LayoutAccumulator accumulator;
  accumulator.sums_ = false;
  return accumulator;
}

void LayoutAccumulator::add(std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
  if (n == 0) return;
  std::vector<AddressSpan>& ranges = layout_.ranges;
  if (!ranges.empty() && address == next_) {
    ranges.back().end = address + n - 1;
  } else {
    // Only a hole after earlier data counts, so the sums begin at the lowest address: with next_
    // at 0x10 and address 0x20, 16 bytes of 0xFF go in first.
    if (!ranges.empty() && sums_) layout_.sums.fillFF(address - next_);
    ranges.push_back({address, address + n - 1});
  }
  if (sums_) layout_.sums.add(bytes, n);
  layout_.bytes += n;
  next_ = address + n;
  if (readWindow_) {
    const std::uint64_t windowEnd = readWindow_->start + readWindow_->size;
    // With a window of 0x10 bytes from 0x100, a piece of 0x10 bytes at 0xF8 gives from 0x100 and
    // to 0x108, so its last 8 bytes are summed.
    const std::uint64_t from = std::max(address, windowNext_);
    const std::uint64_t to = std::min(address + n, windowEnd);
    if (from < to) {
      layout_.window->fillFF(from - windowNext_);
      layout_.window->add(bytes + (from - address), static_cast<std::size_t>(to - from));
      windowNext_ = to;
    }
  }
}

ImageLayout LayoutAccumulator::finish() {
  const std::vector<AddressSpan>& ranges = layout_.ranges;
  for (std::size_t k = 1; k < ranges.size(); ++k) layout_.gaps.push_back({ranges[k - 1].end + 1, ranges[k].start - 1});
  if (readWindow_) layout_.window->fillFF(readWindow_->start + readWindow_->size - windowNext_);
  return std::move(layout_);
}

void SparseImage::write(std::uint64_t address, const std::uint8_t* bytes, std::size_t n, std::int64_t line) {
  if (n == 0) return;
  extents_.push_back({address, address + n, line});
  while (n > 0) {
    const std::uint64_t index = address / kPageSize;
    const std::size_t at = static_cast<std::size_t>(address % kPageSize);
    // A write may cross a page end: 4 bytes at 0xFFE put 2 in page 0 and 2 in page 1.
    const std::size_t part = std::min(n, kPageSize - at);
    std::unique_ptr<Page>& page = pages_[index];
    if (!page) page = std::make_unique<Page>();
    std::memcpy(page->data + at, bytes, part);
    for (std::size_t i = at; i < at + part; ++i) page->presentBits[i / 64] |= std::uint64_t{1} << (i % 64);
    address += part;
    bytes += part;
    n -= part;
  }
}

std::vector<RecordOverlap> SparseImage::overlaps() {
  std::vector<Extent>& sorted = extents_;
  std::sort(sorted.begin(), sorted.end(),
            [](const Extent& a, const Extent& b) { return a.start != b.start ? a.start < b.start : a.line < b.line; });
  std::vector<RecordOverlap> out;
  // The sort by start lets the inner loop stop at the first extent that begins at or past this
  // one's end, and makes the later start the first shared address.
  for (std::size_t i = 0; i < sorted.size(); ++i)
    for (std::size_t j = i + 1; j < sorted.size() && sorted[j].start < sorted[i].end; ++j)
      if (sorted[j].line != sorted[i].line)
        out.push_back(
            {sorted[j].start, {std::min(sorted[i].line, sorted[j].line), std::max(sorted[i].line, sorted[j].line)}});
  std::sort(out.begin(), out.end(), [](const RecordOverlap& a, const RecordOverlap& b) {
    if (a.address != b.address) return a.address < b.address;
    return a.lines[0] != b.lines[0] ? a.lines[0] < b.lines[0] : a.lines[1] < b.lines[1];
  });
  // unique() drops only neighbouring repeats, so the sort must come first.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::size_t SparseImage::memoryBytes() const {
  return pages_.size() * (sizeof(Page) + 64) + extents_.capacity() * sizeof(Extent);
}

}  // namespace promwork
