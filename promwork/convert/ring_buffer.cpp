/*
 * Passes runs of bytes through a fixed-size queue, filling free slots with pushByte before
 * exchanging the rest in bulk.
 */
#include "promwork/convert/ring_buffer.h"

#include <algorithm>
#include <cstring>

namespace promwork {

RingBuffer::RingBuffer(std::int32_t slots) : capacity(slots) {
  if (slots > 0) storage = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(slots));
}

std::int32_t RingBuffer::passBytes(const std::uint8_t* in, std::int32_t n, std::uint8_t* out) {
  std::int32_t k = 0;
  while (k < n && full == 0) pushByte(in[k++]);
  // Full: every byte takes the place of the oldest one, which comes out.
  std::int32_t taken = 0;
  while (k < n) {
    // A chunk stops at the end of the storage: with capacity 5, head 3 and 4 bytes left, 2 are
    // exchanged, head wraps to 0, and 2 more follow.
    std::int32_t chunk = std::min(n - k, capacity - head);
    std::memcpy(out + taken, storage.get() + head, static_cast<std::size_t>(chunk));
    std::memcpy(storage.get() + head, in + k, static_cast<std::size_t>(chunk));
    head += chunk;
    if (head == capacity) head = 0;
    tail = head;
    taken += chunk;
    k += chunk;
  }
  return taken;
}

}  // namespace promwork
