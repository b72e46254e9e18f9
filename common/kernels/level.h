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
#include <type_traits>
#include <utility>

#if defined(__SSE2__) && !defined(PROMTOOLS_PORTABLE)
#define TF_SSE2_KERNELS 1
#endif

// Whether the forms for the extensions, chosen at run time, are built.
#if defined(TF_SSE2_KERNELS) && defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#define TF_CPU_KERNELS 1
#endif

// A kernel's SSE2 form, and its form for the extensions, for the dispatchers
// below: the form where the build has such forms, else none (null).
#ifdef TF_SSE2_KERNELS
#define TF_SSE2_FORM(form) (form)
#else
#define TF_SSE2_FORM(form) nullptr
#endif
#ifdef TF_CPU_KERNELS
#define TF_CPU_FORM(form) (form)
#else
#define TF_CPU_FORM(form) nullptr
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

/// The dispatcher of a kernel with an SSE2 form and a portable form: calls
/// the SSE2 form (TF_SSE2_FORM) where the SSE2 forms run, the extensions'
/// level included, else the portable form, with `args`; counted once.
template <class Form, class... Args>
[[gnu::always_inline]] inline auto runSse2Form(std::type_identity_t<Form>* sse2Form, Form* portableForm,
                                               Args&&... args) {
  if (vectorRun() && sse2Form != nullptr) return sse2Form(std::forward<Args>(args)...);
  return portableForm(std::forward<Args>(args)...);
}

/// The dispatcher of a kernel with a form for each level: calls the form
/// kernelLevel() says with `args`; counted once. A level arises only in a
/// build that has its forms, so a form that TF_CPU_FORM or TF_SSE2_FORM
/// leaves out is never called.
template <class Form, class... Args>
[[gnu::always_inline]] inline auto runLevelForm(std::type_identity_t<Form>* extendedForm,
                                                std::type_identity_t<Form>* sse2Form, Form* portableForm,
                                                Args&&... args) {
  switch (kernelRun()) {
    case KernelLevel::Extended:
      if (extendedForm != nullptr) return extendedForm(std::forward<Args>(args)...);
      break;
    case KernelLevel::Sse2:
      if (sse2Form != nullptr) return sse2Form(std::forward<Args>(args)...);
      break;
    case KernelLevel::Portable: break;
  }
  return portableForm(std::forward<Args>(args)...);
}

}  // namespace tf
