#pragma once
// The still formats the platform's image decoder reads (BMP, JPEG, PNG,
// TIFF): the first picture of a file, read through the engine's own file
// reader with only these formats allowed, decoded by libavcodec and turned
// into the RGB layout the colour converter takes it in.

extern "C" {
#include <libavutil/frame.h>
}

#include <string>
#include <vector>

#include "RovaReader/stills/StillLimits.h"
#include "RovaReader/stills/StillPixelFormat.h"
#include "common/log/RovaLog.h"

struct StillImage {
  UINT container;  // the still format code
  StillPixelKind kind;
  const char* decodedFormat;  // FFmpeg's name of the decoded pixel format
  INT width;
  INT height;
  PreparedLayout layout;
  INT pitch;
  // height rows of pitch bytes in the prepared layout, and the converter's
  // read padding
  std::vector<BYTE> pixels;
};

// The file's failure to open or decode as a result code: the reader's for a
// file it cannot open, ROVA_E_NOT_SUPPORTED for another format or no picture
// (ROVA_E_STILL_SIZE, logged, for a picture beyond the bounds, refused
// before a buffer of its size is made).
[[nodiscard]] HRESULT DecodeStillImage(const std::wstring& path, const CRovaLog& log, const StillLimits& limits,
                                       StillImage& out);

// A decoded picture turned into `to` (a single-plane RGB layout): height
// rows of pitch bytes written at pixels, and nothing outside them.
[[nodiscard]] HRESULT ConvertStillPixels(const AVFrame& picture, AVPixelFormat to, BYTE* pixels, INT pitch);
