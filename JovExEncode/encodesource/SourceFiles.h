#pragma once
// The source stage of the encode process: the job's sources as records
// (with crop, channel map and overlays), then each opened once to learn its
// formats and length and to place its ranges.

#include "JovExEncode/encodesource/SourceInfo.h"
#include "RovaTool.h"
#include "TeskDBRegisterJobInfo.h"
#include "TeskLogger.h"
#include "platform/com/ComPtr.h"

// TESK_E_INVALID_PATH, logged "no source file", for a job without sources.
// A source the job cannot give is skipped; IN >= OUT becomes the whole file.
[[nodiscard]] HRESULT ReadJobSources(ITeskDBRegisterJobInfo* job, ITeskLogger* logger, EncodeSourceList* sources);

struct LoadedSourceFormats {
  platform::ComPtr<IRovaVideoInfo> firstVideo;  // of the first source with video
  platform::ComPtr<IRovaAudioInfo> firstAudio;  // of the first source with audio
};

// Opens each source with the reader engine (openFlags as given), drops with
// a warning those missing or unreadable, and sets the ranges of the others.
// E_FAIL, logged, when none is left.
[[nodiscard]] HRESULT LoadSourceFiles(EncodeSourceList& sources, UINT openFlags, ITeskLogger* logger,
                                      IRovaLogger* mediaLogger, LoadedSourceFormats* formats);
