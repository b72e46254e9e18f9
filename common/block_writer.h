// Text gathered into large blocks in front of an output channel.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/channel.h"

namespace tf {

/// Collects formatted text and hands it to the channel in large blocks.
/// What it holds is written when it goes away, also when a stop unwinds
/// through the writer, so the output keeps everything formatted so far.
class BlockWriter {
 public:
  static constexpr std::size_t kDefaultSize = 128 * 1024;

  explicit BlockWriter(Channel& output, std::size_t size = kDefaultSize)
      : output_(&output), size_(size), buffer_(std::make_unique_for_overwrite<char[]>(size)) {}
  ~BlockWriter() { flush(); }
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  /// Room for at least `n` (at most size()) more characters; write them at
  /// the pointer returned and hand the end back with commit().
  char* reserve(std::size_t n) {
    if (size_ - used_ < n) flush();
    return buffer_.get() + used_;
  }
  void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  void append(const char* text, std::size_t n) {
    if (n > size_) {
      flush();
      output_->write(text, n);
      return;
    }
    std::memcpy(reserve(n), text, n);
    used_ += n;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }

  /// Hands what is held to the channel.
  void flush() {
    if (used_ > 0) output_->write(buffer_.get(), used_);
    used_ = 0;
  }

  /// Hands what is held to the channel and goes on in `output`.
  void retarget(Channel& output) {
    flush();
    output_ = &output;
  }

  std::size_t size() const { return size_; }

 private:
  Channel* output_;
  std::size_t size_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace tf
