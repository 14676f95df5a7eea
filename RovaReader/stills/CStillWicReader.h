#pragma once
// The reader of the common still formats (BMP, JPEG, PNG, TIFF): the first
// picture of each file, through the platform's image decoder. It reports the
// picture as BGRA, or A64L when the file holds more than 8 bits a sample.

#include <optional>

#include "RovaReader/stills/CStillReader.h"
#include "RovaReader/stills/StillImageDecoder.h"

class CStillWicReader final : public CStillReader {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CStillWicReader(IRovaLogger* logger) : CStillReader(logger) {}
  ~CStillWicReader() override = default;

 private:
  struct LoadedFile {
    std::wstring path;
    StillImage image;
  };

  HRESULT LoadFile(const std::wstring& path) override;
  HRESULT Describe(StillDescription* description) override;
  HRESULT PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) override;
  void Unload() override { loaded_.reset(); }

  std::optional<LoadedFile> loaded_;
};
