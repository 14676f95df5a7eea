#pragma once
// The index check of every indexed getter of the job description.

#include <cstddef>

#include "platform/win/Types.h"

inline bool IsListIndex(INT index, std::size_t count) noexcept {
  return index >= 0 && static_cast<std::size_t>(index) < count;
}
