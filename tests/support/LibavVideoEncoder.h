#pragma once
// A video back end for tests, over libavcodec: H.264 (libx264), HEVC
// (libx265), AV1 (libsvtav1), MPEG-2 video, Motion JPEG, DV (dvvideo; 4:1:1 at 480 lines) and
// VP9 (libvpx-vp9) by codec type, fed NV12 or I420 system-memory frames. It
// pushes every packet on the calling thread, as the real back ends do:
// through ITeskMultiplexer3 with the picture kind (3 for a key frame, 0
// otherwise) when the multiplexer answers it, else through
// ITeskMultiplexer::SetVideoEsBuffer; times are 27 MHz ticks. Pictures are
// converted to the encoder's format with libswscale; libx264 runs with its
// "ultrafast" preset, a GOP is 12 pictures. Kept apart in
// its own library so that other tests do not link FFmpeg.

#include "TeskLogger.h"
#include "TeskMultiplexer.h"

// TESK_E_LIBRARY_NOT_FOUND when libavcodec lacks the encoder,
// TESK_E_INVALID_PARAMETER for another codec type or source format.
HRESULT CreateLibavVideoEncoder(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* source,
                                TeskCodecType codec, INT bitrate);
