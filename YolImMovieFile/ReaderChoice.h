#pragma once
// How the importer opens a movie with the reader engine: the open flags
// chosen from the browser's reader settings, and how long a parse may take.

#include "common/log/JovLog.h"
#include "platform/win/Types.h"

struct MovieReaderSettings {
  // 0 to 4 name the reader as the browser's setting does; any other value
  // takes the default reader.
  INT readerType = 1;
  INT indexMode = 1;
  INT timeBasedSeek = 0;
};

// The open flags for the settings, logging the reader chosen (debug).
UINT MovieReaderOpenFlags(const MovieReaderSettings& settings, bool stillImagesAllowed, const CJovLog& log);

// Milliseconds one parse may take before the file is given up on: longer
// for files above 10 GiB.
DWORD ParseTimeLimitMs(LONGLONG fileSize);
