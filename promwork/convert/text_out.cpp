#include "promwork/convert/text_out.h"

#include <cstring>
#include <limits>

#include "common/format.h"
#include "common/messages.h"

namespace promwork {

namespace {

// "00" to "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

char* putDecimal(char* out, std::uint32_t value) {
  char digits[10];
  char* p = digits + sizeof digits;
  while (value >= 100) {
    unsigned pair = value % 100;
    value /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * pair, 2);
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * value, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  std::size_t n = static_cast<std::size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, n);
  return out + n;
}

void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input) {
  if (count > std::numeric_limits<std::int32_t>::max() - n)
    tf::reportError(tf::strFormat("(promwork) [%s] holds more than %ld bytes", input.path.c_str(),
                                  static_cast<long>(std::numeric_limits<std::int32_t>::max())),
                    &input, 1);
  count += n;
}

}  // namespace promwork
