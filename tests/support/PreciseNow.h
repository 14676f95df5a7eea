#pragma once
// The wall clock in whole seconds as the product stamps records with it.
// std::time reads a coarser clock that can still show the second before,
// so bounds taken with it around a stamp can miss it by one.

#include <ctime>

inline std::time_t PreciseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}
