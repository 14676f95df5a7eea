#pragma once
// The frame steps the renderers share: the black frame shown for a missing
// picture, the conversion of a frame into a new format, and the pause-field
// conversion of a repeated interlaced picture.

#include "RovaTool/renderers/TransformPicture.h"

// A system-memory frame of format, video black.
[[nodiscard]] HRESULT CreateDummyBlackFrame(IRovaVideoInfo* format, IRovaLogger* logger, IRovaVideoFrame** out);

// frame converted into a new frame of newFormat of the same memory kind (a
// texture frame on the frame's own device).
[[nodiscard]] HRESULT ConvertIntoFormat(const TransformContext& context, IRovaVideoFrame* frame,
                                        IRovaVideoInfo* newFormat, IRovaLogger* logger, IRovaVideoFrame** out);

// A progressive picture made from the fields of an interlaced frame by the
// converter's field mode for pauseFieldCode; S_FALSE, out null, for a
// progressive frame.
[[nodiscard]] HRESULT ConvertPauseField(const TransformContext& context, IRovaVideoFrame* frame, INT pauseFieldCode,
                                        IRovaVideoFrame** out);
