#pragma once
// Whether a Matroska or WebM file ends before the segment its header
// declares, as a recording cut off after its header was finished does: the
// header's duration and cues then speak of samples the file does not hold.

#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/win/Types.h"

// False for a segment of unknown size, one still being written, and for a
// file whose first elements cannot be read.
bool EndsBeforeItsSegment(const platform::codecsdk::ExternalIo& io, const wchar_t* path);
