#pragma once
// An engine logger for tests: keeps every line with its level.

#include "RovaLogger.h"
#include "support/BasicRecordingLogger.h"

using RecordingLogger = BasicRecordingLogger<IRovaLogger, IRovaLoggerV>;
