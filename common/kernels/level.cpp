/*
 * Picks the kernel level once, during static initialization, and holds it with the run counters
 * that the inline dispatchers of level.h read and increase.
 */
#include "common/kernels/level.h"

#include <cstdlib>
#include <cstring>

namespace tf {

namespace {

#ifdef TF_SSE2_KERNELS
bool environmentSays(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && std::strcmp(value, "1") == 0;
}
#endif

KernelLevel chooseLevel() {
#ifdef TF_SSE2_KERNELS
  // Asked first, so Portable wins when both variables are set; only the exact value "1" counts,
  // not "01" or "true".
  if (environmentSays("PROMTOOLS_PORTABLE")) return KernelLevel::Portable;
#ifdef TF_CPU_KERNELS
  __builtin_cpu_init();
  if (!environmentSays("PROMTOOLS_BASELINE") && __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt"))
    return KernelLevel::Extended;
#endif
  return KernelLevel::Sse2;
#else
  return KernelLevel::Portable;
#endif
}

}  // namespace

namespace detail {

const KernelLevel kChosenLevel = chooseLevel();
std::uint64_t kernelRuns[3] = {};

}  // namespace detail

}  // namespace tf
