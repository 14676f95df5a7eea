#pragma once
// One libavcodec decoder that takes a whole frame and gives its picture at
// once, as the intra-frame codecs of AVI files allow. It stands in for the
// installed codecs and decoder transforms the AVI decoders would use.

#include "RovaReader/delivery/SoftwarePicture.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class AviCodecSession {
 public:
  AviCodecSession() = default;
  AviCodecSession(const AviCodecSession&) = delete;
  AviCodecSession& operator=(const AviCodecSession&) = delete;
  ~AviCodecSession();

  // codecId is an AVCodecID; false when libavcodec has no such decoder or
  // cannot open it.
  [[nodiscard]] bool Open(int codecId, UINT codecTag, INT width, INT height, INT bitsPerPixel);
  // The picture of one frame, its planes valid until the next call; the
  // libavcodec error (negative) when the frame gives none.
  int Decode(const BYTE* data, INT length, SoftwarePicture* picture);

 private:
  AVCodecContext* context_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
};

// The converter's source FourCC of a libavcodec pixel format; 0 when the
// converter takes none.
UINT SourceFourCCOfPixelFormat(int pixelFormat, bool* fullRange);
