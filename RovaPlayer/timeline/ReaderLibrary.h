#pragma once
// The reader engine's factories, taken from its library, which stays loaded
// for the life of the process (it keeps FFmpeg's process-wide state).

#include "RovaReader.h"

struct ReaderFactories {
  decltype(&CreateRovaFileReader) createFileReader = nullptr;
  decltype(&CreateRovaDummyReader) createDummyReader = nullptr;
  decltype(&CreateRovaFrameRateConvertReader) createFrameRateConvertReader = nullptr;
  decltype(&CreateRovaSectionFileReader) createSectionFileReader = nullptr;
};

// E_FAIL when the library or one of its factories is missing.
[[nodiscard]] HRESULT LoadReaderFactories(ReaderFactories* out);
