// The bit reversal and rotation of whole records, both forms, against the
// byte forms, on arbitrary bytes at every offset.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/kernels/reference.h"
#include "fuzz_support.h"

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the rotation (its low three bits; the reversal
  // with bit 3 set); the rest are the record bytes.
  const int bits = data[0] & 7;
  const bool reverse = (data[0] & 8) != 0;
  for (std::size_t at = 1; at <= size && at <= 17; ++at) {
    // Exact-size copies, so that a write past the end is caught.
    std::vector<std::uint8_t> fast(data + at, data + size), plain(fast), expected(fast);
    if (reverse) {
      tf::reverseBitsOf(fast.data(), fast.size());
      tf::scalar::reverseBitsOf(plain.data(), plain.size());
      for (std::uint8_t& b : expected) b = tf::reverseBits(b);
    } else {
      tf::rotateLeftOf(fast.data(), fast.size(), bits);
      tf::scalar::rotateLeftOf(plain.data(), plain.size(), bits);
      for (std::uint8_t& b : expected) b = tf::rotateLeft(b, bits);
    }
    check(fast == expected && plain == expected);
  }
  return 0;
}
