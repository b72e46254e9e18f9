#include "promwork/convert/text_out.h"

#include <bit>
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
  // All ten digits, zeros in front, two at a time from independent parts
  // of the value; then the significant ones, copied as ten characters.
  static constexpr std::uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
  char text[20] = {};
  const std::uint32_t low = value % 100000000;
  const std::uint32_t upper = low / 10000;
  const std::uint32_t lower = low % 10000;
  std::memcpy(text, kDigitPairs + 2 * (value / 100000000), 2);
  std::memcpy(text + 2, kDigitPairs + 2 * (upper / 100), 2);
  std::memcpy(text + 4, kDigitPairs + 2 * (upper % 100), 2);
  std::memcpy(text + 6, kDigitPairs + 2 * (lower / 100), 2);
  std::memcpy(text + 8, kDigitPairs + 2 * (lower % 100), 2);
  const unsigned guess = static_cast<unsigned>(std::bit_width(value | 1u) * 1233) >> 12;  // about log10
  const unsigned digits = guess + 1 - ((value | 1u) < kPowers[guess] ? 1 : 0);            // one for 0
  std::memcpy(out, text + 10 - digits, 10);
  return out + digits;
}

void addByteCount(std::int32_t& count, std::int32_t n, tf::Channel& input) {
  if (count > std::numeric_limits<std::int32_t>::max() - n)
    tf::reportError(tf::strFormat("(promwork) [%s] holds more than %ld bytes", input.path.c_str(),
                                  static_cast<long>(std::numeric_limits<std::int32_t>::max())),
                    &input, 1);
  count += n;
}

}  // namespace promwork
