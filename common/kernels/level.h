// Which forms of the kernels run: the one selector every kernel in this
// folder asks, read once from the build, the environment and the processor.
//
// Each kernel has a reference form in tf::scalar (reference.h: one
// character or byte at a time, the contract the other forms keep), a
// portable form (the reference form, or a word-at-a-time form without
// vector instructions), an SSE2 form on x86-64, and for a few kernels a form
// for instruction set extensions (SSSE3 and POPCNT) that runs where the
// processor has both.
//
// The level is Portable in a build with PROMTOOLS_PORTABLE (the CMake option
// of that name) or without SSE2, and when the environment variable
// PROMTOOLS_PORTABLE is 1 at start-up; Sse2 when PROMTOOLS_BASELINE is 1 or
// the processor lacks the extensions; Extended otherwise.
#pragma once

#include <cstdint>

#if defined(__SSE2__) && !defined(PROMTOOLS_PORTABLE)
#define TF_SSE2_KERNELS 1
#endif

// Whether the forms for the extensions, chosen at run time, are built.
#if defined(TF_SSE2_KERNELS) && defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#define TF_CPU_KERNELS 1
#endif

namespace tf {

enum class KernelLevel : std::uint8_t { Portable = 0, Sse2 = 1, Extended = 2 };

namespace detail {

// Set once before main. A kernel called by another static initializer
// before it is set sees Portable, which gives the same results.
extern const KernelLevel kChosenLevel;

// The runs of each level's forms, for the test that shows which ran.
extern std::uint64_t kernelRuns[3];

}  // namespace detail

/// The forms the kernels run in this process.
inline KernelLevel kernelLevel() { return detail::kChosenLevel; }

/// The number of kernel calls so far that ran the forms of `level`: each
/// public kernel counts the form it runs once per call.
inline std::uint64_t kernelRunsAt(KernelLevel level) { return detail::kernelRuns[static_cast<int>(level)]; }

/// Counts a call that runs the forms of `level`, and returns it.
inline KernelLevel countKernelRun(KernelLevel level) {
  ++detail::kernelRuns[static_cast<int>(level)];
  return level;
}

/// kernelLevel(), counted: the dispatchers of kernels with a form for the
/// extensions ask this once per call.
inline KernelLevel kernelRun() { return countKernelRun(kernelLevel()); }

/// For a kernel with no form for the extensions, which run their SSE2 form:
/// whether that form runs, counted once per call.
inline bool vectorRun() {
  const KernelLevel level = kernelLevel();
  return countKernelRun(level == KernelLevel::Portable ? level : KernelLevel::Sse2) != KernelLevel::Portable;
}

}  // namespace tf
