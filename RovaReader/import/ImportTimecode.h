#pragma once
// Time codes of the pictures of a file that carries a start time code, and
// the two frame numberings of the import-API readers. Stateless; any thread.

#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/codecsdk/records/ImportRecords.h"

// The start time code the import library read from a file, as the readers
// hand it out.
RovaTimeCode StartTimecodeOf(const platform::codecsdk::ImportTimecode& timecode);

// The time code n frames after start. A drop-frame code stays drop-frame:
// the labels skipped at the start of each minute that is not a tenth one
// (2 at 30, 4 at 60, 8 at 120 frames per second) are skipped on the way
// too. Other time bases count every label.
RovaTimeCode AddFramesToTimecode(const RovaTimeCode& start, INT64 frames);

// The stream picture of presented frame f, where the stream's exact rate
// N/D differs from the nominal rate num/den, and back.
INT StreamFrameOfPresented(INT frame, UINT64 nominalRate, const RovaExactFrameRate& exact);
INT PresentedFrameOfStream(INT frame, UINT64 nominalRate, const RovaExactFrameRate& exact);
