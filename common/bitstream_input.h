// A raw binary or BIT file read as a stream: its size and what its first
// bytes are (common/bit_header.h) first, then the bytes after the header in
// pieces, in the same small memory whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/bit_header.h"
#include "common/channel.h"

namespace tf {

class BitstreamInput {
 public:
  /// Reads the size and the header of `input`, which is open for reading
  /// and of which nothing has been read yet.
  explicit BitstreamInput(Channel& input);
  BitstreamInput(const BitstreamInput&) = delete;
  BitstreamInput& operator=(const BitstreamInput&) = delete;

  /// The file's size in bytes.
  std::uint64_t size() const { return size_; }
  /// What the file starts with; for Kind::Broken next() hands out nothing.
  const BitHeaderRead& header() const { return header_; }
  /// The offset of the first byte after the header (0 for a raw binary).
  std::uint64_t dataStart() const {
    return header_.kind == BitHeaderRead::Kind::Header ? header_.header.headerBytes : 0;
  }

  /// The next bytes after the header, in file order, valid until the next
  /// call; empty at the end. A read failure stops the run.
  std::span<const std::uint8_t> next();

 private:
  Channel& input_;
  std::uint64_t size_ = 0;
  BitHeaderRead header_;
  std::vector<std::uint8_t> head_;  // the first bytes, as many as a header may take
  std::size_t headAt_ = 0;          // where next() goes on in them
  std::size_t taken_ = 0;           // bytes of the channel's window handed out by the last next()
};

}  // namespace tf
