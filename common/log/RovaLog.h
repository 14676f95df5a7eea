#pragma once
// The media engines' logger with checked formats.

#include "RovaLogger.h"
#include "common/log/CheckedLog.h"

using CRovaLog = CheckedLog<IRovaLogger>;
