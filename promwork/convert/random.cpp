#include "promwork/convert/random.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/charinput.h"
#include "common/format.h"
#include "common/messages.h"
#include "common/simd.h"
#include "common/text_kernels.h"
#include "promwork/mcs/writer.h"

namespace promwork {

namespace {

constexpr std::int32_t kReseedPeriod = 32767;
constexpr std::int32_t kDrawBlock = 4096;

constexpr std::uint32_t kMultiplier = 214013u;
constexpr std::uint32_t kIncrement = 2531011u;

#ifdef TF_SSE2_KERNELS
// Many steps at once: state(k + steps) = state(k) * multiplier + increment.
struct Leap {
  std::uint32_t multiplier = 1;
  std::uint32_t increment = 0;
};

constexpr Leap leap(int steps) {
  Leap l;
  for (int k = 0; k < steps; ++k) {
    l.multiplier *= kMultiplier;
    l.increment = l.increment * kMultiplier + kIncrement;
  }
  return l;
}

constexpr Leap kLeap16 = leap(16);

// The low 32 bits of each lane's product with `factor` (in lanes 0 and 2).
inline __m128i multiplyLanes(__m128i x, __m128i factor) {
  const __m128i even = _mm_mul_epu32(x, factor);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(x, 32), factor);
  return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                            _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
#endif

}  // namespace

void drawRandomBytes(std::uint32_t& state, std::uint8_t* out, std::size_t n) {
#ifdef TF_SSE2_KERNELS
  if (n >= 16 && tf::vectorKernelsActive()) {
    // Sixteen states side by side, four to a register, each stepped sixteen
    // at a time.
    alignas(16) std::uint32_t first[16];
    std::uint32_t s = state;
    for (std::uint32_t& lane : first) lane = s = s * kMultiplier + kIncrement;
    const auto lanes = [&](int r) { return _mm_load_si128(reinterpret_cast<const __m128i*>(first + 4 * r)); };
    __m128i s0 = lanes(0), s1 = lanes(1), s2 = lanes(2), s3 = lanes(3);
    const __m128i multiplier = _mm_set1_epi32(static_cast<int>(kLeap16.multiplier));
    const __m128i increment = _mm_set1_epi32(static_cast<int>(kLeap16.increment));
    const auto byteOf = [](__m128i x) { return _mm_srli_epi32(_mm_slli_epi32(x, 8), 24); };  // bits 16 to 23
    const auto step = [&](__m128i x) { return _mm_add_epi32(multiplyLanes(x, multiplier), increment); };
    __m128i last = s3;
    std::size_t k = 0;
    for (; k + 16 <= n; k += 16) {
      const __m128i packed =
          _mm_packus_epi16(_mm_packs_epi32(byteOf(s0), byteOf(s1)), _mm_packs_epi32(byteOf(s2), byteOf(s3)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), packed);
      last = s3;
      s0 = step(s0);
      s1 = step(s1);
      s2 = step(s2);
      s3 = step(s3);
    }
    state = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(last, _MM_SHUFFLE(3, 3, 3, 3))));
    out += k;
    n -= k;
  }
#endif
  scalar::drawRandomBytes(state, out, n);  // the last ones
}

namespace scalar {

void drawRandomBytes(std::uint32_t& state, std::uint8_t* out, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) {
    state = state * kMultiplier + kIncrement;
    out[k] = static_cast<std::uint8_t>(state >> 16);
  }
}

}  // namespace scalar

void genRandomMcs(tf::Channel* input, tf::Channel& output, std::int32_t kbits) {
  tf::checkNull(input, "genRandomMcs");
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
  McsWriter writer(output);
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
    drawRandomBytes(state, drawn, static_cast<std::size_t>(n));
    writer.put(std::span<const std::uint8_t>(drawn, static_cast<std::size_t>(n)));
    i += n;
  }
  tf::closeChannel(*input);
  writer.finish();
}

}  // namespace promwork
