#pragma once
// How a video back end hands one coded picture to its multiplexer: through
// ITeskMultiplexer3 with the decode time and picture type (TeskPictureType)
// when the multiplexer answers it, else through ITeskMultiplexer with the
// presentation time only; always stream 0. Answers the multiplexer's result.

#include "TeskMultiplexer.h"

[[nodiscard]] HRESULT DeliverVideoEsBuffer(ITeskMultiplexer* multiplexer, INT64 presentationTime, INT64 decodeTime,
                                           INT pictureType, const BYTE* data, UINT length);
