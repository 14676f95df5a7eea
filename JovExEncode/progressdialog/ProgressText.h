#pragma once
// The label of the current job's progress: the percentage, and once three
// seconds have passed since the job's first progress the time it still
// needs at the rate so far.

#include <string>

#include "platform/win/Types.h"

// permille of the current job (0 to 1000); elapsedSeconds since the job's
// first progress message.
std::wstring CurrentProgressText(INT permille, LONGLONG elapsedSeconds);
