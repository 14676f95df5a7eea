#pragma once
// Ends a benchmark whose setup or measured step failed: figures over work
// that was not done would mislead.

#include <cstdio>
#include <cstdlib>

#include "platform/com/Result.h"

namespace bench {

inline void Require(HRESULT result, const char* step) {
  if (SUCCEEDED(result)) return;
  std::fprintf(stderr, "%s failed: 0x%08x\n", step, static_cast<unsigned>(result));
  std::exit(1);
}

inline void Require(bool done, const char* step) {
  if (done) return;
  std::fprintf(stderr, "%s failed\n", step);
  std::exit(1);
}

}  // namespace bench
