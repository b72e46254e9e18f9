// Throughput of the hex and byte kernels, reference form against the form
// the kernel level chooses, over 16 MiB of data (best of several runs).
// Build and run by hand:
//   g++ -std=c++20 -O2 -I. bench/kernels_bench.cpp common/kernels/*.cpp -o /tmp/kbench && /tmp/kbench
// Figures are MiB of bytes per second: bytes decoded, encoded, summed or
// counted (the hex text is twice as long); characters scanned for the
// line and digit scans.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/kernels/bytes.h"
#include "common/kernels/hex_digits.h"
#include "common/kernels/level.h"
#include "common/kernels/reference.h"

namespace {

constexpr std::size_t kSize = 16u << 20;
volatile std::uint64_t sink;

template <class Run>
double mibPerSecond(Run run) {
  double best = 1e9;
  for (int i = 0; i < 7; ++i) {
    const auto start = std::chrono::steady_clock::now();
    sink = sink + run();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return kSize / best / (1 << 20);
}

template <class Reference, class Fast>
void row(const char* name, Reference reference, Fast fast) {
  const double slow = mibPerSecond(reference), quick = mibPerSecond(fast);
  std::printf("%-14s %9.0f %9.0f %6.1fx\n", name, slow, quick, quick / slow);
}

}  // namespace

int main() {
  std::mt19937 random(1);
  std::vector<std::uint8_t> bytes(kSize), out(kSize);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  std::string hex(2 * kSize, '\0'), lines(kSize, '\0');
  tf::scalar::encodeHexPairs(bytes.data(), kSize, hex.data(), true);
  for (std::size_t i = 0; i < kSize; ++i) lines[i] = i % 43 == 42 ? '\n' : hex[i];
  static const char* const kLevels[] = {"portable", "SSE2", "SSE2 and extensions"};
  std::printf("kernel level: %s\n%-14s %9s %9s %7s\n", kLevels[static_cast<int>(tf::kernelLevel())], "MiB/s",
              "reference", "fast", "gain");
  row(
      "decodeHexPairs", [&] { return tf::scalar::decodeHexPairs(hex.data(), kSize, out.data()); },
      [&] { return tf::decodeHexPairs(hex.data(), kSize, out.data()); });
  row(
      "encodeHexPairs",
      [&] {
        tf::scalar::encodeHexPairs(bytes.data(), kSize, hex.data(), true);
        return hex[7];
      },
      [&] {
        tf::encodeHexPairs(bytes.data(), kSize, hex.data(), true);
        return hex[7];
      });
  row(
      "byteSum", [&] { return tf::scalar::byteSum(bytes.data(), kSize); },
      [&] { return tf::byteSum(bytes.data(), kSize); });
  row(
      "popcountBytes", [&] { return tf::scalar::popcountBytes(bytes.data(), kSize); },
      [&] { return tf::popcountBytes(bytes.data(), kSize); });
  row(
      "countNewlines", [&] { return tf::scalar::countNewlines(lines.data(), kSize); },
      [&] { return tf::countNewlines(lines.data(), kSize); });
  row(
      "findNonHex", [&] { return tf::scalar::findNonHex(hex.data(), kSize); },
      [&] { return tf::findNonHex(hex.data(), kSize); });
  return 0;
}
