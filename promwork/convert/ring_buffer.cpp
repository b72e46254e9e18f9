#include "promwork/convert/ring_buffer.h"

namespace promwork {

RingBuffer::RingBuffer(std::int32_t slots) : capacity(slots) {
  if (slots > 0) storage = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(slots));
}

}  // namespace promwork
