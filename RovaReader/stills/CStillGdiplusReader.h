#pragma once
// The GIF reader: a still or an animation, each frame composed as the file
// shows it, at a rate taken from the first frame's delay. Opened with
// numbered-run detection, it shows only the first frame of each file. A
// file that turns out to hold another common still format (BMP, JPEG, PNG,
// TIFF) is read as that format's one picture.

#include <memory>
#include <optional>

#include "RovaReader/stills/CStillReader.h"
#include "RovaReader/stills/GifAnimation.h"
#include "RovaReader/stills/StillImageDecoder.h"

class CStillGdiplusReader final : public CStillReader {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CStillGdiplusReader(IRovaLogger* logger) : CStillReader(logger) {}
  ~CStillGdiplusReader() override = default;

 private:
  // Opens path as a GIF, or else as another still format; logs a failure.
  HRESULT LoadFile(const std::wstring& path) override;
  HRESULT Describe(StillDescription* description) override;
  HRESULT PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) override;
  void Unload() override;

  std::wstring loadedPath_;
  std::unique_ptr<GifAnimation> animation_;
  std::optional<StillImage> other_;
};
