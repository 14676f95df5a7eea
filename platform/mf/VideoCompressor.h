#pragma once
// The installed Video for Windows compressors behind ICOpen. This machine
// has the one Linux can really serve, the DV compressor "CDVC" over
// libavcodec's dvvideo (platform/mf/DvCompressor.h); the HQ, HQX and
// Lossless compressors are not installed. Tests install compressors of
// their own for as long as a ScopedVideoCompressor lives.
// The registry is locked; each compressor object serves one handle.

#include <functional>
#include <memory>

#include "platform/mf/VideoCompression.h"

namespace platform::mf {

// One compressor session, opened by ICOpen and destroyed by ICClose. Each
// operation answers as the message of the same name does.
class VideoCompressor {
 public:
  virtual ~VideoCompressor() = default;

  // ICM_COMPRESS_GET_FORMAT: with a null output the size the output format
  // needs, else fills it; ICERR_BADFORMAT for an input it cannot take.
  virtual LRESULT GetFormat(const BITMAPINFOHEADER& input, BITMAPINFOHEADER* output) = 0;
  // ICM_COMPRESS_GET_SIZE: the largest compressed picture.
  virtual LRESULT GetSize(const BITMAPINFOHEADER& input, const BITMAPINFOHEADER& output) = 0;
  // ICM_COMPRESS_BEGIN.
  virtual LRESULT Begin(const BITMAPINFOHEADER& input, const BITMAPINFOHEADER& output) = 0;
  // ICCompress of one picture between Begin and End; sets
  // output.biSizeImage and the flags of the picture.
  virtual DWORD Compress(BITMAPINFOHEADER& output, void* outputData, const BITMAPINFOHEADER& input,
                         const void* inputData, DWORD* outputFlags) = 0;
  // ICM_COMPRESS_END.
  virtual LRESULT End() = 0;
};

using VideoCompressorMaker = std::function<std::unique_ptr<VideoCompressor>()>;

// Installs a compressor under a handler FourCC of ICTYPE_VIDEO while it
// lives, in front of any installed under the same handler.
class ScopedVideoCompressor {
 public:
  ScopedVideoCompressor(DWORD handler, VideoCompressorMaker maker);
  ScopedVideoCompressor(const ScopedVideoCompressor&) = delete;
  ScopedVideoCompressor& operator=(const ScopedVideoCompressor&) = delete;
  ~ScopedVideoCompressor();

 private:
  const DWORD handler_;
  const unsigned serial_;
};

}  // namespace platform::mf
