#pragma once
// An encode-family logger for tests (ITeskLogger with ITeskLoggerV): keeps
// every line with its level.

#include "TeskLogger.h"
#include "support/BasicRecordingLogger.h"

using RecordingTeskLogger = BasicRecordingLogger<ITeskLogger, ITeskLoggerV>;
