#pragma once
// The length of one movie file as the reader engine sees it, for records
// whose duration comes from their movie files.

#include <optional>
#include <string>

#include "common/log/JovLog.h"
#include "platform/win/Event.h"

struct MovieReaderChoice {
  // 0 to 4 choose the reader as the browser's setting names them.
  INT readerType = 1;
  INT indexMode = 1;
  INT timeBasedSeek = 0;
  // The product limits readers to H.264 and HEVC in MPEG containers.
  bool limitFormats = false;
};

struct MovieDurationRequest {
  std::wstring path;
  // A movie not found at its path is looked for here under its file name.
  std::wstring contentFolder;
  const wchar_t* importerName = L"";
  MovieReaderChoice reader;
  platform::Event* stop = nullptr;
  const CJovLog* log = nullptr;
};

// frames × 1000 × denominator / numerator of a RovaMakePair frame rate,
// cut to 32 bits; nullopt when the rate's numerator is 0.
std::optional<LONG> FramesToMilliseconds(INT frames, UINT64 frameRate);

// S_OK with the duration in milliseconds; E_ABORT when stop is set; the
// open's failure; E_FAIL (logged) when the file states no frame rate.
[[nodiscard]] HRESULT ReadMovieDuration(const MovieDurationRequest& request, LONG* durationMs);
