// The low decimal digits of the word conversions, both forms, against the
// decimal text of the values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/kernels/reference.h"
#include "fuzz_support.h"
#include "promwork/convert/text_out.h"

using fuzzing::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at + 16 <= size; at += 4) {
    std::uint32_t values[4];
    std::memcpy(values, data + at, sizeof values);
    std::uint64_t fast[4], plain[4];
    tf::lowDigitCharsOf(values, 4, fast);
    tf::scalar::lowDigitCharsOf(values, 4, plain);
    for (int j = 0; j < 4; ++j) {
      char text[16];
      check(std::string(text, promwork::putDecimal(text, values[j], fast[j])) == std::to_string(values[j]));
      check(std::string(text, promwork::putDecimal(text, values[j], plain[j])) == std::to_string(values[j]));
    }
  }
  return 0;
}
