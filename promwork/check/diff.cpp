/*
 * Builds the list of differing ranges out of single differing addresses. The calls for bytes held
 * by both sides or by one side filter out what counts as equal and pass the rest to mark(), which
 * extends the last range or opens a new one. Since mark() looks at the last range alone, addresses
 * must arrive in ascending order, as compareSources hands them over.
 */
#include "promwork/check/diff.h"

#include <cstring>

namespace promwork {

const char* diffKindWord(DiffKind kind) {
  switch (kind) {
    case DiffKind::Differ: return "differ";
    case DiffKind::OnlyFirst: return "only-first";
    case DiffKind::OnlySecond: return "only-second";
    case DiffKind::Missing: break;
  }
  return "missing";
}

void DiffCollector::mark(std::uint64_t address, DiffKind kind, int first, int second) {
  ++differingBytes_;
  // Differ at 0x10, 0x11 and 0x13 gives two ranges, 0x10-0x11 and 0x13-0x13.
  if (differences_.empty() || differences_.back().kind != kind || differences_.back().end + 1 != address) {
    differences_.emplace_back();
    differences_.back().start = address;
    differences_.back().kind = kind;
  }
  Difference& d = differences_.back();
  d.end = address;
  // Past the first kShown addresses a range only grows its end. A side passed as -1 keeps its zero
  // bytes.
  const std::uint64_t at = address - d.start;
  if (at < Difference::kShown) {
    if (first >= 0) d.first[at] = static_cast<std::uint8_t>(first);
    if (second >= 0) d.second[at] = static_cast<std::uint8_t>(second);
  }
}

void DiffCollector::both(std::uint64_t address, const std::uint8_t* first, const std::uint8_t* second, std::size_t n) {
  // Equal runs are the usual case: skip them in blocks.
  constexpr std::size_t kBlock = 64;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t block = n - i < kBlock ? n - i : kBlock;
    if (std::memcmp(first + i, second + i, block) == 0) {
      i += block;
      continue;
    }
    for (std::size_t end = i + block; i < end; ++i)
      if (first[i] != second[i]) mark(address + i, DiffKind::Differ, first[i], second[i]);
  }
}

void DiffCollector::oneSided(std::uint64_t address, const std::uint8_t* bytes, std::size_t n, DiffKind kind) {
  const bool firstSide = kind != DiffKind::OnlySecond;
  for (std::size_t i = 0; i < n; ++i) {
    // A skipped 0xFF also splits a range: with padFF, 00 FF 00 gives two ranges of one byte.
    if (padFF_ && kind != DiffKind::Missing && bytes[i] == 0xFF) continue;
    mark(address + i, kind, firstSide ? bytes[i] : -1, firstSide ? -1 : bytes[i]);
  }
}

void DiffCollector::onlyFirst(std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
  oneSided(address, bytes, n, DiffKind::OnlyFirst);
}

void DiffCollector::onlySecond(std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
  oneSided(address, bytes, n, DiffKind::OnlySecond);
}

void DiffCollector::missing(std::uint64_t address, const std::uint8_t* bytes, std::size_t n) {
  oneSided(address, bytes, n, DiffKind::Missing);
}

}  // namespace promwork
