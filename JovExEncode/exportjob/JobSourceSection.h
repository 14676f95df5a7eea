#pragma once
// One source of a job description: the stretch of one timeline file that an
// in/out range covers, in 27 MHz ticks from the start of the file, with the
// file the frames are cut from and the reader's channel map and 3D crop.

#include "JovExEncode/timelinesections/TimelineSections.h"
#include "RovaReader.h"
#include "TeskDBRegisterJobInfo.h"
#include "common/log/JovLog.h"

enum SourceSectionResult : HRESULT {
  kSourceSectionAdded = 0,
  kSourceSectionNoOverlap = 1,
};

// f x scale x 27,000,000 / rate, in 64 bits.
INT64 FramesToTicks(INT frames, const TimelineRate& rate);

// Sets the source's IN/OUT (a section reader's offset added) and file path
// when the range covers the file placed at [fileStart, fileEnd); the covered
// frames within the file go to span. kSourceSectionNoOverlap leaves the
// source untouched; a path the source cannot hold fails.
[[nodiscard]] HRESULT AddSourceSection(ITeskDBRegisterSourceInfo& source, IRovaFileReader& reader, INT fileStart,
                                       INT fileEnd, const TimelineRate& rate, const _JOV_IN_OUT_INFO& range,
                                       const CJovLog& log, FileSpan& span);

// Copies the reader's channel map to the source when its mode is non-zero.
void ApplyAudioChannelMapping(ITeskDBRegisterSourceInfo& source, IRovaFileReader& reader);

// The half of the picture a 3D view mode shows (-1 and 0 are no 3D view and
// crop nothing): 1 left, 2 right, 3 top, others bottom.
void ApplyCrop(ITeskDBRegisterSourceInfo& source, IRovaFileReader& reader, INT threeDMode);
