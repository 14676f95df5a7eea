#pragma once
// The answer of a time-addressed request that found no picture, once its
// destination is painted black: the black counts as the stream's end only
// close to it.

#include "RovaVideoFrame.h"
#include "common/log/RovaLog.h"

// S_FALSE, with target as the destination's time and in *delivered, when
// target lies less than a second before end (27 MHz ticks) or past it;
// E_FAIL earlier in the stream.
[[nodiscard]] HRESULT AnswerBlackNearTheEnd(INT64 target, INT64 end, IRovaVideoFrame* destination, INT64* delivered,
                                            const CRovaLog& log);
