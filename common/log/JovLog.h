#pragma once
// The application's log writer with checked formats.

#include "JovLogWriter.h"
#include "common/log/CheckedLog.h"

using CJovLog = CheckedLog<IJovLogWriter>;
