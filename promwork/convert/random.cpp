/*
 * Writes an MCS file of pseudo-random bytes, with the characters of an input file as seeds.
 * genRandomMcs turns the size into a byte count, then takes a seed at the start of each period and
 * has drawRandomBytes fill a buffer for the McsWriter until the period ends. The generator state
 * carries over from one buffer to the next until a new seed replaces it, so splitting a period
 * into blocks does not change the bytes.
 */
#include "promwork/convert/random.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/charinput.h"
#include "common/format.h"
#include "common/kernels/bytes.h"
#include "common/messages.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

constexpr std::int32_t kReseedPeriod = 32767;
constexpr std::int32_t kDrawBlock = 4096;

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;

}  // namespace

void drawRandomBytes(std::uint32_t& state, std::uint8_t* out, std::size_t n) {
  tf::drawLcgBytes(state, kMultiplier, kIncrement, out, n);
}

void genRandomMcs(tf::Channel* input, tf::Channel& output, std::int32_t kbits, std::int32_t recordBytes) {
  tf::checkNull(input, "genRandomMcs");
  // Widened to 64 bits so that the product cannot overflow before the range check. A negative size
  // within the range passes, and the loop below then draws nothing.
  const std::int64_t byteCount = static_cast<std::int64_t>(kbits) * kBytesPerKbit;
  if (byteCount > std::numeric_limits<std::int32_t>::max() || byteCount < std::numeric_limits<std::int32_t>::min())
    tf::reportError(tf::strFormat("(promwork) random MCS file size [%ld] Kbits out of range (%ld to %ld)",
                                  static_cast<long>(kbits),
                                  static_cast<long>(std::numeric_limits<std::int32_t>::min() / kBytesPerKbit),
                                  static_cast<long>(std::numeric_limits<std::int32_t>::max() / kBytesPerKbit)));
  const auto bytes = static_cast<std::int32_t>(byteCount);

  std::uint32_t state = 1;
  std::uint32_t seed = 1;
  input->attach(tf::openChannel(input->path, "r"));
  tf::msgPrint(tf::strFormat("Generating [%s]: %ld-kbit MCS file with random data", output.path.c_str(),
                             static_cast<long>(kbits)),
               tf::kBlankAround, tf::To::Both);
  McsWriter writer(output, {.recordBytes = recordBytes});
  std::uint8_t drawn[kDrawBlock];
  for (std::int32_t i = 0; i < bytes;) {
    if (i % kReseedPeriod == 0) {
      // Each seed is the next character of the input as it comes, white
      // space included; past its end the seeds count up.
      if (input->eof()) {
        ++seed;
      } else {
        tf::getDPChar(*input, 0);
        seed = static_cast<std::uint32_t>(input->ch());
      }
      state = seed;
    }
    // The draws up to the next seed, a block at a time.
    const std::int32_t n = std::min({bytes - i, kReseedPeriod - i % kReseedPeriod, kDrawBlock});
    // n stops at the next seed, so i meets each multiple of 32767 exactly: a full period takes
    // seven blocks of 4096 bytes and one of 4095.
    drawRandomBytes(state, drawn, static_cast<std::size_t>(n));
    writer.put(std::span<const std::uint8_t>(drawn, static_cast<std::size_t>(n)));
    i += n;
  }
  tf::closeChannel(*input);
  writer.finish();
}

}  // namespace promwork
