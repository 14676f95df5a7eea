#pragma once
// The GIF reader: a still or an animation, each frame composed as the file
// shows it, at a rate taken from the first frame's delay. Opened with
// numbered-run detection, it shows only the first frame of each file.

#include <memory>

#include "RovaReader/CStillReader.h"
#include "RovaReader/GifAnimation.h"

class CStillGdiplusReader final : public CStillReader {
 public:
  static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CStillGdiplusReader(IRovaLogger* logger) : CStillReader(logger) {}
  ~CStillGdiplusReader() override = default;

 private:
  HRESULT LoadFile(const std::wstring& path) override;
  HRESULT Describe(StillDescription* description) override;
  HRESULT PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) override;
  void Unload() override;

  std::wstring loadedPath_;
  std::unique_ptr<GifAnimation> animation_;
};
