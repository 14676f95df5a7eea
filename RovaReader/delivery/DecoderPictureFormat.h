#pragma once
// Pictures in a video decoder's own format: the FourCC a request means, and
// the black picture a demuxer answers with where the stream has no picture
// to give. One thread at a time, the decoder's.

#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "RovaVideoFrameFiller.h"

// fourCC, or the decoder's own for 0.
UINT ResolveDecoderFourCC(IMCLLVideoDecoder* decoder, UINT fourCC);
// Gives destination the decoder's format with fourCC and paints it black.
[[nodiscard]] HRESULT FillBlackPicture(IMCLLVideoDecoder* decoder, IRovaVideoFrameFiller* filler, UINT fourCC,
                                       IRovaVideoFrame* destination);
