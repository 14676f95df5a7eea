#pragma once
// The media engines' logger over an encode-family logger, for the encode and
// remux engines, which hand the media tool library a logger of their own.

#include "RovaLogger.h"
#include "TeskLogger.h"

// Makes an adapter that forwards to the logger's ITeskLoggerV (a logger
// without it gives an adapter that logs nothing) and returns its IRovaLogger,
// which the caller releases. E_FAIL for a null logger, before anything is
// made. Each call answers what the logger answers.
[[nodiscard]] HRESULT CreateRovaLoggerHelperOverTeskLogger(ITeskLogger* logger, IRovaLogger** out);
