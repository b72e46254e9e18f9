// The whole-record bit reversal and rotation of the MCS rewrite against
// their byte-at-a-time reference forms, on arbitrary bytes at every offset.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "promwork/convert/rewrite.h"

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the rotation (its low three bits; the reversal
  // with bit 3 set); the rest are the record bytes.
  const int bits = data[0] & 7;
  const bool reverse = (data[0] & 8) != 0;
  for (std::size_t at = 1; at <= size && at <= 17; ++at) {
    // Exact-size copies, so that a write past the end is caught.
    std::vector<std::uint8_t> fast(data + at, data + size), reference(fast);
    if (reverse) {
      promwork::reverseBitsOf(fast.data(), fast.size());
      promwork::scalar::reverseBitsOf(reference.data(), reference.size());
    } else {
      promwork::rotateLeftOf(fast.data(), fast.size(), bits);
      promwork::scalar::rotateLeftOf(reference.data(), reference.size(), bits);
    }
    check(fast == reference);
  }
  return 0;
}
