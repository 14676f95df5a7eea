#pragma once
// Marks a hot loop to be compiled twice, for AVX2 and for the baseline, the
// loader picking the one the processor runs.
//
// ThreadSanitizer instruments the resolver that picks a clone, and the loader
// runs that resolver before the sanitizer's runtime has started; that build
// keeps the default version only.
#if defined(__SANITIZE_THREAD__)
#define CLONED_FOR_WIDE_VECTORS
#else
#define CLONED_FOR_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#endif
