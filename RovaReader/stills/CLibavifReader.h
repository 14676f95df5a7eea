#pragma once
// The AVIF reader: still images and image sequences through libavif. It
// reports the file's own YUV layout and hands the decoded planes straight
// to the colour converter, with the file's colour description and range.

#include <avif/avif.h>

#include <memory>
#include <vector>

#include "RovaReader/stills/CStillReader.h"

class CLibavifReader final : public CStillReader {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CLibavifReader(IRovaLogger* logger) : CStillReader(logger) {}
  ~CLibavifReader() override { Unload(); }

 private:
  struct DecoderDestroy {
    void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
  };

  HRESULT LoadFile(const std::wstring& path) override;
  HRESULT Describe(StillDescription* description) override;
  HRESULT PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) override;
  void Unload() override;

  [[nodiscard]] HRESULT NextImage();
  [[nodiscard]] HRESULT DecodeImage(INT image);

  std::wstring loadedPath_;
  // The decoder reads the bytes in place: they outlive it.
  std::vector<BYTE> bytes_;
  std::unique_ptr<avifDecoder, DecoderDestroy> decoder_;
  INT current_ = -1;
};
