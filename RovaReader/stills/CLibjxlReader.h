#pragma once
// The JPEG XL reader: stills and animations through libjxl, decoded to
// sRGB as BGRA (8 bits a sample) or A64L (more). Colours of images with
// alpha come out multiplied by their alpha. libjxl is bound on the first
// file read; without it no file opens.

#include <optional>
#include <vector>

#include "RovaReader/stills/CStillReader.h"
#include "RovaReader/stills/JxlLibrary.h"

class CLibjxlReader final : public CStillReader {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  CLibjxlReader(IRovaLogger* logger, const JxlLibraryPaths& libraries, const StillLimits& limits = {})
      : CStillReader(logger, limits), library_(libraries) {}
  ~CLibjxlReader() override { Unload(); }

 private:
  struct Counted {
    INT images;
    std::optional<double> averageTicks;  // none when no frame told its duration
  };

  HRESULT LoadFile(const std::wstring& path) override;
  HRESULT Describe(StillDescription* description) override;
  HRESULT PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) override;
  void Unload() override;

  [[nodiscard]] HRESULT CreateDecoder();
  [[nodiscard]] HRESULT Rewind(int events);
  [[nodiscard]] HRESULT RestartInput();
  [[nodiscard]] HRESULT SetUpOutput();
  [[nodiscard]] HRESULT PreferSrgb();
  [[nodiscard]] HRESULT CountImages(Counted* counted);
  [[nodiscard]] HRESULT StepForward(INT steps);
  [[nodiscard]] HRESULT Restart(INT image);

  static void* InitRun(void* reader, size_t threads, size_t pixelsPerThread);
  static void RunPixels(void* reader, size_t thread, size_t x, size_t y, size_t count, const void* pixels);
  static void DestroyRun(void*) {}
  template <typename Sample>
  void StorePixels(size_t x, size_t y, size_t count, const Sample* pixels);

  JxlLibrary library_;
  std::wstring loadedPath_;
  std::vector<BYTE> bytes_;
  JxlDecoder* decoder_ = nullptr;
  void* runner_ = nullptr;
  JxlBasicInfo info_{};
  JxlPixelFormat pixelFormat_{};
  std::vector<BYTE> output_;
  INT pitch_ = 0;
  // The opened file's images: the bound of every file of a numbered run.
  INT imageCount_ = 1;
  INT current_ = -1;
};
