#pragma once
// The encode family's logger with checked formats.

#include "TeskLogger.h"
#include "common/log/CheckedLog.h"

using CTeskLog = CheckedLog<ITeskLogger>;
