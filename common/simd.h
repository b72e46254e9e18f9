// Whether the vector forms of the kernels are built: SSE2 is always there
// on x86-64, and the portable build (PROMTOOLS_PORTABLE) leaves them out.
#pragma once

#if defined(__SSE2__) && !defined(PROMTOOLS_PORTABLE)
#define TF_SSE2_KERNELS 1
#include <emmintrin.h>
#endif

// Whether forms for wider units (SSSE3, POPCNT), chosen at run time, are
// built beside the SSE2 ones.
#if defined(TF_SSE2_KERNELS) && defined(__GNUC__) && (defined(__x86_64__) || defined(_M_X64))
#define TF_CPU_KERNELS 1
#include <tmmintrin.h>
#endif
