#include "common/bitstream_input.h"

#include <algorithm>
#include <cstring>

#include "common/charinput.h"
#include "common/platform.h"

namespace tf {

BitstreamInput::BitstreamInput(Channel& input) : input_(input) {
  // The size first, then back to the start: the channel has read nothing yet.
  size_ = streamSize(input.stream());
  seekFromStart(input.stream(), 0);
  head_.resize(kBitHeaderMaxBytes);
  std::size_t held = 0;
  while (held < head_.size()) {
    const ScanWindow window = beginScan(input, head_.size() - held);
    if (window.size == 0) break;
    const std::size_t n = std::min(window.size, head_.size() - held);
    std::memcpy(head_.data() + held, window.bytes, n);
    endScan(input, n);
    held += n;
  }
  head_.resize(held);
  // A file that cannot tell its size (not a plain file) is as long as what was read of it.
  size_ = std::max<std::uint64_t>(size_, held);
  header_ = readBitHeader(head_, size_);
  headAt_ = header_.kind == BitHeaderRead::Kind::Broken ? held : static_cast<std::size_t>(dataStart());
}

std::span<const std::uint8_t> BitstreamInput::next() {
  if (headAt_ < head_.size()) {
    const std::span<const std::uint8_t> rest(head_.data() + headAt_, head_.size() - headAt_);
    headAt_ = head_.size();
    return rest;
  }
  if (header_.kind == BitHeaderRead::Kind::Broken) return {};
  if (taken_ > 0) endScan(input_, taken_);
  const ScanWindow window = beginScan(input_, 1);
  taken_ = window.size;
  return {reinterpret_cast<const std::uint8_t*>(window.bytes), window.size};
}

}  // namespace tf
