#pragma once
// The length and the start of a recording as the movie importer states them:
// the duration from the reader's frame count and rate, and the record date,
// which is the file's last write less that duration, in local time.

#include <ctime>
#include <optional>

#include "platform/win/Records.h"

// denominator × frames ÷ numerator of a frame rate packed as RovaMakePair,
// in whole seconds truncated; nullopt when the rate's numerator is 0.
std::optional<LONG> DurationSeconds(INT frames, UINT64 frameRate);

// The local calendar time of lastWrite − durationSeconds, with milliseconds
// 0 and the day of the week; nullopt for a time before 1970 or one the C
// library cannot convert.
std::optional<SYSTEMTIME> RecordDateOf(std::time_t lastWrite, LONG durationSeconds);
