// -swap: the bytes of each 2- or 4-byte word of an MCS image swapped, or the
// two halves of every byte, the data keeping its addresses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "common/channel.h"
#include "promwork/check/diff.h"

namespace promwork {

/// What -swap turns round: the bytes of 2- or 4-byte words, or the halves
/// of every byte. The value is the width of a word in bytes.
enum class SwapUnit : std::uint8_t { Nibble = 1, Two = 2, Four = 4 };

/// The unit of a -swap word: "2", "4" or "nibble" (any case).
std::optional<SwapUnit> parseSwapUnit(const std::string& word);

/// Writes the `n` bytes from `from` to `to` with each word of the unit
/// swapped; `n` is a multiple of the word's width.
void swapWords(SwapUnit unit, const std::uint8_t* from, std::uint8_t* to, std::size_t n);

/// Swaps an image's data handed over in pieces in ascending address order,
/// none overlapping another. Words are aligned by address: a word that
/// continues in the next piece waits for it.
class WordSwapper {
 public:
  explicit WordSwapper(SwapUnit unit) : unit_(unit), width_(static_cast<std::size_t>(unit)) {}

  /// Hands the swapped bytes of the piece's whole words on to
  /// emit(address, bytes, n), in address order, the bytes valid during the
  /// call. Returns the address of a word found only partly present: one
  /// the piece starts inside of, or one held from the piece before that the
  /// piece does not continue. The swapper takes no piece after that.
  template <class Emit>
  std::optional<std::uint64_t> add(DataPiece piece, Emit&& emit) {
    if (piece.count == 0) return std::nullopt;  // holds no byte of any word
    if (held_ > 0) {
      if (piece.address != heldAddress_ + held_) return heldAddress_;
      const std::size_t k = std::min(piece.count, width_ - held_);
      std::memcpy(word_ + held_, piece.bytes, k);
      held_ += k;
      advance(piece, k);
      if (held_ < width_) return std::nullopt;
      std::uint8_t swapped[sizeof word_];
      swapWords(unit_, word_, swapped, width_);
      emit(heldAddress_, static_cast<const std::uint8_t*>(swapped), width_);
      held_ = 0;
    } else if (piece.address % width_ != 0) {
      return piece.address - piece.address % width_;
    }
    const std::size_t whole = piece.count - piece.count % width_;
    for (std::size_t done = 0; done < whole;) {
      const std::size_t n = std::min(whole - done, sizeof out_);
      swapWords(unit_, piece.bytes + done, out_, n);
      emit(piece.address + done, static_cast<const std::uint8_t*>(out_), n);
      done += n;
    }
    held_ = piece.count - whole;
    heldAddress_ = piece.address + whole;
    std::memcpy(word_, piece.bytes + whole, held_);
    return std::nullopt;
  }

  /// The address of the word still waiting for its rest at the end of the
  /// data, if one is.
  std::optional<std::uint64_t> finish() const {
    return held_ > 0 ? std::optional<std::uint64_t>(heldAddress_) : std::nullopt;
  }

 private:
  static void advance(DataPiece& piece, std::size_t n) {
    piece.address += n;
    piece.bytes += n;
    piece.count -= n;
  }

  SwapUnit unit_;
  std::size_t width_;
  std::uint8_t word_[4] = {};  ///< the start of a word that continues in the next piece
  std::size_t held_ = 0;
  std::uint64_t heldAddress_ = 0;
  std::uint8_t out_[4096];  ///< a multiple of every width
};

/// What -swap does and how it reads and writes.
struct SwapOptions {
  SwapUnit unit = SwapUnit::Two;
  std::int32_t recordBytes = 32;  ///< the most data bytes of a record written
  bool testChecksums = true;      ///< a checksum error stops the run
};

/// Writes the one input MCS file's data swapped to `output` as MCS, at the
/// same addresses, with its start address record; a word only partly
/// present stops the run naming its address, the output left empty.
/// Returns 1.
int swapMcsWords(tf::ChannelList& inputs, tf::Channel& output, const SwapOptions& options);

}  // namespace promwork
