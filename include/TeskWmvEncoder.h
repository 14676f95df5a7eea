#pragma once
// The Windows Media composite encoder: it takes the video and audio formats
// with their settings and the output path, and hands out the encode
// operator of the job. It is its own multiplexer: the Windows Media writer
// encodes and writes both streams, and every call into that writer runs on
// the encoder's one command thread.

#include "RovaAudio.h"
#include "RovaVideoInfo.h"
#include "TeskEncOperator.h"
#include "TeskEncodeParam.h"
#include "TeskLogger.h"

struct ITeskWmvEncoder : IUnknown {
  // The logger of the job (may be null); the settings dumps go to it.
  [[nodiscard]] virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetVideoEncodeParam(IRovaVideoInfo* format,
                                                    const TeskWmvEncodeParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioEncodeParam(IRovaAudioInfo* format,
                                                    const TeskWmaEncodeParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetContainerParam(const wchar_t* path, INT overwrite,
                                                  const TeskWmvContainerParam* param) noexcept = 0;
  // Starts writing and makes the operator that runs the job.
  [[nodiscard]] virtual HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept = 0;

 protected:
  ~ITeskWmvEncoder() = default;
};
PLATFORM_INTERFACE_ID(ITeskWmvEncoder, "206B6042-FF9D-451A-995A-D26A1F370809");
