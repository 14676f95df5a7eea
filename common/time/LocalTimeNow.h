#pragma once
// The current local time as a SYSTEMTIME, to the millisecond, with the day of
// the week: the register date the importers give a new clip record.

#include "platform/win/Records.h"

SYSTEMTIME LocalTimeNow();
