/*
 * Reads the realtime clock, breaks its seconds into local time and cuts nanoseconds to
 * milliseconds.
 */
#include "common/time/LocalTimeNow.h"

#include <ctime>

SYSTEMTIME LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  return platform::ToSystemTime(local, static_cast<WORD>(now.tv_nsec / 1000000));
}
