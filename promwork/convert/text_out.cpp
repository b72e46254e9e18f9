#include "promwork/convert/text_out.h"

#include <limits>

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input) {
  if (count > std::numeric_limits<std::int32_t>::max() - n)
    tf::reportError(tf::strFormat("(promwork) [%s] holds more than %ld bytes", input.path.c_str(),
                                  static_cast<long>(std::numeric_limits<std::int32_t>::max())),
                    &input, 1);
  count += n;
}

std::size_t byteCountRoom(std::int32_t count) {
  return static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - count);
}

}  // namespace promwork
