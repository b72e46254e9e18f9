/*
 * Guards a signed 32-bit byte count against overflow, stopping the run instead.
 */
#include "promwork/convert/text_out.h"

#include <limits>

#include "promwork/mcs/bytestream.h"

namespace promwork {

void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input) {
  // Subtracting keeps the test itself from overflowing, as long as n is not negative.
  if (count > std::numeric_limits<std::int32_t>::max() - n) tooManyBytes(input);
  count += n;
}

std::size_t byteCountRoom(std::int32_t count) {
  return static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - count);
}

}  // namespace promwork
