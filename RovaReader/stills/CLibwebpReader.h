#pragma once
// The WebP reader: stills and animations through libwebp's demultiplexer
// and decoder, composed on a BGRA canvas of the reader's own. Frames are
// disposed to the background as they ask, and a jump back restarts from the
// latest frame that does not depend on the ones before it.

#include <webp/demux.h>

#include <memory>
#include <optional>
#include <vector>

#include "RovaReader/stills/CStillReader.h"
#include "RovaReader/stills/WebpCanvas.h"

class CLibwebpReader final : public CStillReader {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CLibwebpReader(IRovaLogger* logger) : CStillReader(logger) {}
  ~CLibwebpReader() override { Unload(); }

 private:
  struct DemuxDelete {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
  };
  struct Frame {
    CanvasRect rect;
    bool disposeToBackground;
    bool blend;
    bool keyFrame;  // draws the whole canvas without the frames before it
    INT duration;   // milliseconds
  };

  HRESULT LoadFile(const std::wstring& path) override;
  HRESULT Describe(StillDescription* description) override;
  HRESULT PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) override;
  void Unload() override;

  void ListFrames();
  // first: the first frame a request draws.
  [[nodiscard]] HRESULT DrawFrame(INT image, bool first);
  [[nodiscard]] HRESULT DrawUpTo(INT image);

  std::wstring loadedPath_;
  // The demuxer reads the bytes in place: they outlive it.
  std::vector<BYTE> bytes_;
  std::unique_ptr<WebPDemuxer, DemuxDelete> demuxer_;
  std::vector<Frame> frames_;
  std::optional<WebpCanvas> canvas_;
  INT current_ = -1;
};
