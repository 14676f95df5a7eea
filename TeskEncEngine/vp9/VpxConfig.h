#pragma once
// The libvpx VP9 configuration of the software VP9 back end, from its
// settings record and the source format: threads (at most 16), profile and
// bit depth, size, one tick per frame, rate control, fixed key-frame
// distance, the buffer model, and the input picture's format, converter
// FourCC and colour fields.

#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

#include "RovaVideoInfo.h"
#include "TeskEncodeParam.h"

struct VpxInput {
  vpx_img_fmt_t imageFormat;
  UINT converterFourCC;  // "I420", "I422", "X010" or "X210"
  vpx_color_range_t range;
  vpx_color_space_t colourSpace;
};

// Fills config over libvpx's VP9 defaults; the libvpx error when the
// defaults are not available.
vpx_codec_err_t PrepareVpxConfig(const TeskVp9EncodeParam& record, IRovaVideoInfo* format, vpx_codec_enc_cfg_t* config,
                                 VpxInput* input);

// libvpx's speed for an EncodeQuality of 1 (slowest) to 7 (fastest); 0
// otherwise.
int VpxSpeedOf(INT encodeQuality);
