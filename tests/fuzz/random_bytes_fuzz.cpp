// The random image generator against draws one at a time: the state from
// the first four bytes, the number of draws from the input's length and the
// fifth byte.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "promwork/convert/random.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  const std::uint32_t start = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                              static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  const std::size_t n = size * 3 + data[4];
  // Exact-size buffers, so that writes past the end are caught.
  std::vector<std::uint8_t> out(n), reference(n);
  std::uint32_t state = start, referenceState = start;
  promwork::drawRandomBytes(state, out.data(), n);
  for (std::uint8_t& draw : reference) {  // one draw at a time
    referenceState = referenceState * 214013u + 2531011u;
    draw = static_cast<std::uint8_t>(referenceState >> 16);
  }
  if (state != referenceState || out != reference) std::abort();
  return 0;
}
