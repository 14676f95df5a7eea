/*
 * Sorts FFmpeg pixel formats into kinds, then maps a kind to the FourCC reported for the stream
 * and to the layout its pictures are prepared in. The two later tables are independent: PAL8
 * becomes Indexed, which ReportedFourCC answers with BGRA and known false, while PreparedLayoutOf
 * gives BGR24 with known true.
 */
#include "RovaReader/stills/StillPixelFormat.h"

#include "RovaVideoInfo.h"

StillPixelKind KindOfDecoded(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_BGR24:
      return StillPixelKind::Bgr24;
    case AV_PIX_FMT_BGR0:
      return StillPixelKind::Bgr32;
    case AV_PIX_FMT_BGRA:
      return StillPixelKind::Bgra32;
    case AV_PIX_FMT_RGB24:
      return StillPixelKind::Rgb24;
    case AV_PIX_FMT_RGB0:
      return StillPixelKind::Rgb32;
    case AV_PIX_FMT_RGBA:
    // Channel order is dropped here; the conversion reads it from the frame's own format, not from
    // the kind.
    case AV_PIX_FMT_ARGB:
    case AV_PIX_FMT_ABGR:
      return StillPixelKind::Rgba32;
    case AV_PIX_FMT_BGR48BE:
    // Both byte orders share a kind, since the prepared 16-bit layout is little-endian either way.
    case AV_PIX_FMT_BGR48LE:
      return StillPixelKind::Bgr48;
    case AV_PIX_FMT_RGB48BE:
    case AV_PIX_FMT_RGB48LE:
      return StillPixelKind::Rgb48;
    case AV_PIX_FMT_RGBA64BE:
    case AV_PIX_FMT_RGBA64LE:
      return StillPixelKind::Rgba64;
    case AV_PIX_FMT_BGRA64BE:
    case AV_PIX_FMT_BGRA64LE:
      return StillPixelKind::Bgra64;
    case AV_PIX_FMT_PAL8:
    case AV_PIX_FMT_MONOBLACK:
    case AV_PIX_FMT_MONOWHITE:
      return StillPixelKind::Indexed;
    // Colour JPEG and YCbCr TIFF pictures come out of the platform's
    // decoder as 24-bit BGR.
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUV440P:
    case AV_PIX_FMT_YUV411P:
      return StillPixelKind::Bgr24;
    default:
      return StillPixelKind::Other;
  }
}

// known is written on every path, so it must not be null. The fallback is the same BGRA that
// listed kinds get, so only known tells them apart.
UINT ReportedFourCC(StillPixelKind kind, bool* known) {
  *known = true;
  switch (kind) {
    case StillPixelKind::Bgr24:
    case StillPixelKind::Bgr32:
    case StillPixelKind::Bgra32:
    case StillPixelKind::Rgb24:
    case StillPixelKind::Rgb32:
    case StillPixelKind::Rgba32:
      return VideoFourCC_BGRA;
    case StillPixelKind::Bgr48:
    case StillPixelKind::Rgb48:
    case StillPixelKind::Rgba64:
    case StillPixelKind::Bgra64:
      return VideoFourCC_A64L;
    case StillPixelKind::Indexed:
    case StillPixelKind::Other:
      break;
  }
  *known = false;
  return VideoFourCC_BGRA;
}

// The format and fourCC of an entry must describe the same bytes, as one drives the scaler and the
// other tells the converter how to read the result. Formats must be single-plane, because
// ConvertStillPixels copies out plane 0 alone.
PreparedLayout PreparedLayoutOf(StillPixelKind kind) {
  switch (kind) {
    case StillPixelKind::Bgr24:
      return {AV_PIX_FMT_BGR24, VideoFourCC_BGR3, true};
    case StillPixelKind::Bgr32:
      return {AV_PIX_FMT_BGR0, VideoFourCC_BGR4, true};
    case StillPixelKind::Bgra32:
    case StillPixelKind::Rgb24:
    case StillPixelKind::Rgb32:
    case StillPixelKind::Rgba32:
      return {AV_PIX_FMT_BGRA, VideoFourCC_BGRA, true};
    case StillPixelKind::Bgr48:
    case StillPixelKind::Rgb48:
    case StillPixelKind::Rgba64:
    case StillPixelKind::Bgra64:
      return {AV_PIX_FMT_BGRA64LE, VideoFourCC_A64L, true};
    case StillPixelKind::Indexed:
      return {AV_PIX_FMT_BGR24, VideoFourCC_BGR3, true};
    case StillPixelKind::Other:
      break;
  }
  // Other still gets a usable layout, so a grey picture can be converted to BGR24.
  return {AV_PIX_FMT_BGR24, VideoFourCC_BGR3, false};
}
