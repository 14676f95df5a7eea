#pragma once
// The media engines' logger over the application's log writer, for the
// browser, the player and the plug-ins that hand engines a logger.

#include "JovLogWriter.h"
#include "RovaLogger.h"

// Makes an adapter that forwards to the writer's IJovLogWriterV (a writer
// without it gives an adapter that logs nothing) and returns its IRovaLogger,
// which the caller releases. E_FAIL for a null writer. Each call answers what
// the writer answers.
[[nodiscard]] HRESULT CreateRovaLoggerHelper(IJovLogWriter* writer, IRovaLogger** out);
