#pragma once
// Times as the Windows file-time count: 100 ns ticks since 1601-01-01, of a
// calendar time as its fields stand (a local time stays local), and the
// moves between this machine's UTC and local time that the content
// description file's UTC fields need.

#include <optional>

#include "platform/win/Records.h"
#include "platform/win/Types.h"

inline constexpr LONGLONG kFileTimeTicksPerSecond = 10000000;

// None when the fields name no recorded date (civil::IsRecordedDate).
std::optional<LONGLONG> FileTimeOf(const SYSTEMTIME& time);
// The UTC time as this machine's local time; none when it names no recorded date.
std::optional<LONGLONG> LocalFileTimeOfUtc(const SYSTEMTIME& utc);
// A UTC tick count (a file's modification time) as local ticks.
LONGLONG LocalFileTimeOfUtcTicks(LONGLONG utcTicks);
// The calendar fields of a tick count; none before 1601.
std::optional<SYSTEMTIME> SystemTimeOfFileTime(LONGLONG ticks);
