// The byte queue of the HEX writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mcs_text.h"
#include "promwork/convert/ring_buffer.h"

namespace {

using mcs_text::Bytes;
using mcs_text::pseudoRandom;

// The return codes pinned here are 0 for a byte moved with the queue left neither full nor empty,
// 1 for a move that just filled or emptied it, and 2 for a refused call.
TEST(RingBuffer, FillsToCapacityAndKeepsOrderAcrossTheWrap) {
  promwork::RingBuffer queue(256);
  // A nonzero start value makes it visible that popping an empty queue writes 0 to the byte.
  std::uint8_t byte = 7;
  EXPECT_EQ(queue.popByte(byte), 2);
  EXPECT_EQ(byte, 0);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(queue.pushByte(static_cast<std::uint8_t>(i)), 0);
  EXPECT_EQ(queue.full, 0);
  EXPECT_EQ(queue.pushByte(255), 1);
  EXPECT_EQ(queue.full, 1);
  EXPECT_EQ(queue.pushByte(0xAA), 2);
  EXPECT_EQ(queue.count, 256);
  // Pop one, push one, many times round: the queue is a plain delay line.
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(queue.popByte(byte), 0);
    ASSERT_EQ(byte, static_cast<std::uint8_t>(i));
    // The pop left 255 bytes, so this push fills the last slot again and returns 1 every time.
    ASSERT_EQ(queue.pushByte(static_cast<std::uint8_t>(i + 256)), 1);
  }
  for (int i = 1000; i < 1255; ++i) {
    ASSERT_EQ(queue.popByte(byte), 0);
    ASSERT_EQ(byte, static_cast<std::uint8_t>(i));
  }
  EXPECT_EQ(queue.popByte(byte), 1);
  EXPECT_EQ(byte, static_cast<std::uint8_t>(1255));
  EXPECT_EQ(queue.popByte(byte), 2);
  EXPECT_EQ(queue.count, 0);
}

TEST(RingBuffer, PassingBytesInChunksActsLikePopAndPush) {
  Bytes bytes = pseudoRandom(3000, 12345);
  for (std::int32_t chunk : {1, 7, 255, 256, 257, 1000}) {
    promwork::RingBuffer bulk(256), single(256);
    Bytes viaBulk, viaSingle;
    for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(chunk)) {
      std::int32_t n = std::min<std::int32_t>(chunk, static_cast<std::int32_t>(bytes.size() - at));
      Bytes out(static_cast<std::size_t>(n));
      std::int32_t taken = bulk.passBytes(bytes.data() + at, n, out.data());
      // Fewer bytes come out than go in until 256 are held: with a chunk of 1000 the first call
      // hands out 744.
      viaBulk.insert(viaBulk.end(), out.begin(), out.begin() + taken);
      for (std::int32_t k = 0; k < n; ++k) {
        std::uint8_t byte = 0;
        // The reference pops only when full and before pushing, since a full queue would refuse
        // the new byte.
        if (single.full == 1) {
          single.popByte(byte);
          viaSingle.push_back(byte);
        }
        single.pushByte(bytes[at + static_cast<std::size_t>(k)]);
      }
      ASSERT_EQ(viaBulk, viaSingle) << chunk;
      ASSERT_EQ(bulk.head, single.head);
      ASSERT_EQ(bulk.tail, single.tail);
      ASSERT_EQ(bulk.count, single.count);
      ASSERT_EQ(bulk.full, single.full);
    }
    // The last 256 bytes are still in the queue, so the output is the input without them.
    EXPECT_EQ(viaBulk, Bytes(bytes.begin(), bytes.end() - 256)) << chunk;
  }
}

TEST(RingBuffer, WithoutSlotsStoresNothing) {
  // With no slots the queue is full and empty at once, so both calls are refused.
  promwork::RingBuffer queue(0);
  std::uint8_t byte = 1;
  EXPECT_EQ(queue.pushByte(5), 2);
  EXPECT_EQ(queue.popByte(byte), 2);
  EXPECT_EQ(byte, 0);
}

}  // namespace
