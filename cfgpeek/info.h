// The -info report: what a bitstream file holds (its BIT header, where its
// sync word and bus-width detection pattern stand, whether its bytes look
// bit-reversed), written instead of a conversion.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "cfgpeek/settings.h"
#include "common/bit_header.h"
#include "common/channel.h"

namespace cfgpeek {

/// Finds the first sync word (AA 99 55 66) and the first bus-width detection
/// pattern (00 00 00 BB 11 22 00 44) in bytes handed over piece by piece,
/// also where one straddles two pieces, and the same with the bits of each
/// byte reversed. The file counts as bit-reversed when the sync word is
/// found only so; the width pattern is then looked for reversed too.
class PatternScan {
 public:
  /// The first byte handed over lies at `offset` in the file.
  explicit PatternScan(std::uint64_t offset) : at_(offset), next_{offset, offset, offset, offset} {}

  /// Looks at the bytes that follow those handed over before.
  void feed(std::span<const std::uint8_t> bytes);
  /// True when no byte after those seen can change the findings.
  bool settled() const { return found_[kSync] && found_[kWidth]; }

  bool bitReversed() const { return !found_[kSync] && found_[kSyncReversed]; }
  /// The offsets in the file, in the bit order bitReversed() tells.
  std::optional<std::uint64_t> syncOffset() const { return found_[bitReversed() ? kSyncReversed : kSync]; }
  std::optional<std::uint64_t> widthPatternOffset() const { return found_[bitReversed() ? kWidthReversed : kWidth]; }

 private:
  enum : std::size_t { kSync, kSyncReversed, kWidth, kWidthReversed, kCount };
  static constexpr std::size_t kLongest = 8;

  void look(const std::uint8_t* bytes, std::size_t n, std::uint64_t offset);

  std::uint64_t at_;                        // the offset of the next byte handed over
  std::array<std::uint64_t, kCount> next_;  // the first start each pattern has yet to be tried at
  std::array<std::optional<std::uint64_t>, kCount> found_;
  std::array<std::uint8_t, kLongest - 1> carry_{};  // the last bytes seen, where a pattern may begin
  std::size_t carried_ = 0;
};

/// What the report says about a file.
struct BitstreamFacts {
  std::string file;
  std::uint64_t bytes = 0;   ///< the file's size
  tf::BitHeaderRead header;  ///< Raw or Header
  std::optional<std::uint64_t> syncOffset;
  std::optional<std::uint64_t> widthPatternOffset;
  bool bitReversed = false;
};

/// The report as text and as one JSON object.
std::string infoText(const BitstreamFacts& facts);
std::string infoJson(const BitstreamFacts& facts);

/// Reads `input` (open, nothing read yet) and writes the report on it to
/// `output`, as text or (settings.json) JSON; reports the total on the
/// console. A BIT header that is cut short or malformed stops the run with
/// an error naming its offset. Returns 1.
int reportBitstreamInfo(tf::Channel& input, tf::Channel& output, const PeekSettings& settings);

}  // namespace cfgpeek
