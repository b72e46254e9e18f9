// Whether the vector forms of the kernels are built: SSE2 is always there
// on x86-64, and the portable build (PROMTOOLS_PORTABLE) leaves them out.
// Wider units are used only behind a run-time check.
#pragma once

#if defined(__SSE2__) && !defined(PROMTOOLS_PORTABLE)
#define TF_SSE2_KERNELS 1
#include <emmintrin.h>
#endif
