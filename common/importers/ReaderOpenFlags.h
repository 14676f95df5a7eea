#pragma once
// The reader engine's open flags for the browser's reader settings, which
// every importer that opens movies applies the same way.

#include "platform/win/Types.h"

// What the log says of the reader a type chooses: 0 to 4 name a reader; any
// other type takes the default reader and gives null (nothing is logged).
const wchar_t* ReaderTypeLogText(INT readerType);

// The reader type's flag, time-addressed seeking when timeBasedSeek is not
// 0, and no index mode when indexMode is 0.
UINT ReaderOpenFlags(INT readerType, INT indexMode, INT timeBasedSeek);
