#pragma once
// The Windows Media video input's picture copy: any of the source layouts
// the encoder takes becomes the I420 picture of the same size (pitch =
// width) in the writer's sample, through the codec SDK's colour converter.
// The source's field order, colour description and range travel with it;
// the record may replace the range (bConvertVideoRange) and the three
// colour codes (bConvertColorDescription) of the result.

#include "RovaVideoInfo.h"
#include "TeskEncodeParam.h"
#include "TeskLogger.h"
#include "platform/codecsdk/Ucc.h"

// E_NOTIMPL for a source FourCC the encoder does not take; E_FAIL when the
// picture cannot be described or converted. A converter check other than
// 0 or 4 is logged as a warning and the conversion still tried.
[[nodiscard]] HRESULT CopyVideoFrameToSampleBuffer(platform::codecsdk::UccHandle converter, ITeskLogger* logger,
                                                   IRovaVideoInfo* format, const BYTE* source, INT sourcePitch,
                                                   const TeskWmvEncodeParam& param, BYTE* destination);
