#pragma once
// The destination formats of an encode: the video format from the first
// source's with the preset's size, aspect and rate (or from the preset
// alone when no source has video), and the audio format with the preset's
// channels, bits and rate.

#include "JovExEncode/encodersetup/EncodeDestination.h"
#include "JovExEncode/encodesource/SourceInfo.h"
#include "TeskDBEncoderSetting.h"
#include "TeskLogger.h"

// For sources without video: firstVideo becomes a YUY2 format of the
// preset's complete output format, and every source without a frame range
// gets one at its rate. False, nothing changed, when no source has audio or
// the preset's format is incomplete.
[[nodiscard]] bool MakeDestVideoInfoFromFilter(ITeskDBEncoderSetting* preset, bool anySourceHasAudio,
                                               EncodeSourceList& sources, platform::ComPtr<IRovaVideoInfo>& firstVideo,
                                               ITeskLogger* logger, IRovaLogger* mediaLogger);

// Fills destination.video, frame, scaler, resizeMode and progressiveOnly.
// E_FAIL when there is no video to start from; the factory's failure.
[[nodiscard]] HRESULT SetDestVideoInfo(ITeskDBEncoderSetting* preset, bool anySourceHasAudio, EncodeSourceList& sources,
                                       platform::ComPtr<IRovaVideoInfo>& firstVideo, EncodeDestination& destination,
                                       ITeskLogger* logger, IRovaLogger* mediaLogger);

// Fills destination.audio and its two 50 ms working buffers;
// E_OUTOFMEMORY, logged, when a buffer cannot be made.
[[nodiscard]] HRESULT SetDestAudioInfo(ITeskDBEncoderSetting* preset, IRovaAudioInfo* firstAudio,
                                       EncodeDestination& destination, ITeskLogger* logger, IRovaLogger* mediaLogger);
