#pragma once
// Which compressor a TeskVfwEncodeParam Codec names, and the codec type the
// back end reports for it: 0 DV ("CDVC"), 1 HQ ("CUVC"), 2 HQX ("CHQX"),
// 3 Lossless ("CLLC"). HQ takes at most 1920 x 1080; a larger picture is
// compressed by HQX, and then reported as HQX, so the stream header names
// the codec the pictures are in. Any other Codec has no compressor
// (FourCC 0) and the unknown video type.

#include "TeskCodecType.h"
#include "platform/win/Types.h"

struct VfwCodec {
  UINT fourCC;
  TeskCodecType codecType;
  bool known;
  // HQ asked for, HQX taken for the picture size.
  bool hqFellBack;
};

VfwCodec ChooseVfwCodec(INT codec, INT width, INT height) noexcept;
