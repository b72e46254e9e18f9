// A fixed-capacity first-in first-out queue of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace promwork {

struct RingBuffer {
  std::int32_t head = 0;  ///< index of the oldest byte
  std::int32_t tail = 0;  ///< index where the next byte goes
  std::int32_t capacity = 0;
  std::int32_t count = 0;  ///< bytes held
  std::int32_t full = 0;   ///< 1 when every slot holds a byte
  std::unique_ptr<std::uint8_t[]> storage;

  /// An empty queue of `slots` bytes (no storage when `slots` is not positive).
  explicit RingBuffer(std::int32_t slots);

  /// 0 stored; 1 stored and now full; 2 not stored (the queue was full).
  std::int32_t pushByte(std::uint8_t byte) {
    if ((tail == head && full == 1) || capacity <= 0) return 2;
    ++count;
    storage[static_cast<std::size_t>(tail)] = byte;
    tail = tail + 1 == capacity ? 0 : tail + 1;  // (tail + 1) modulo capacity
    if (tail == head) {
      full = 1;
      return 1;
    }
    return 0;
  }

  /// 0 taken; 1 taken and now empty; 2 nothing taken (byte is then 0).
  std::int32_t popByte(std::uint8_t& byte) {
    byte = 0;
    if (head == tail && full == 0) return 2;
    byte = storage[static_cast<std::size_t>(head)];
    --count;
    head = head + 1 == capacity ? 0 : head + 1;
    full = 0;
    return head == tail ? 1 : 0;
  }

  /// Passes `n` bytes through the queue as, for each of them, a popByte into
  /// `out` when the queue is full followed by a pushByte would. Returns the
  /// number of bytes put into `out` (at most `n`).
  std::int32_t passBytes(const std::uint8_t* in, std::int32_t n, std::uint8_t* out);
};

}  // namespace promwork
