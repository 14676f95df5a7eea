/*
 * Opens a file as a GIF animation first and, when that is not supported, as a single decoded
 * image. After a successful load either animation_ or other_ serves the requests, and Describe and
 * PictureOf both look at other_ first. PictureOf loads a file by itself when its path is not the
 * one held.
 */
#include "RovaReader/stills/CStillGdiplusReader.h"

#include "RovaReader/stills/StillFileLoad.h"
#include "common/log/UrlForLog.h"

namespace {

// Equals 100 ms, or 10 images a second.
constexpr INT kUntimedDelay = 10;  // hundredths of a second

}  // namespace

HRESULT CStillGdiplusReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CStillGdiplusReader>(out, platform::NoInit{}, logger);
}

void CStillGdiplusReader::Unload() {
  animation_.reset();
  other_.reset();
  loadedPath_.clear();
}

HRESULT CStillGdiplusReader::LoadFile(const std::wstring& path) {
  Unload();
  // Only the not supported result leads to the second decoder; any other failure ends the load.
  HRESULT hr = GifAnimation::Open(path, Log(), Limits(), animation_);
  if (hr == ROVA_E_NOT_SUPPORTED) {
    StillImage image{};
    hr = DecodeStillImage(path, Log(), Limits(), image);
    if (SUCCEEDED(hr)) other_ = std::move(image);
  }
  if (FAILED(hr)) {
    Log().Error(L"file open failed : %d, path : %s", static_cast<INT>(hr), PathForLog(path.c_str()).c_str());
    return E_FAIL;
  }
  // Set only on success, so a failed load leaves no path behind.
  loadedPath_ = path;
  return S_OK;
}

// A single image leaves the image count and frame rate as the caller set them.
HRESULT CStillGdiplusReader::Describe(StillDescription* description) {
  description->fourCC = VideoFourCC_BGRA;
  description->firstImageInRuns = true;
  if (other_) {
    description->width = other_->width;
    description->height = other_->height;
    description->formatCode = other_->container;
    return S_OK;
  }
  if (!animation_) return E_FAIL;
  description->width = animation_->Width();
  description->height = animation_->Height();
  description->formatCode = RovaVideo_Gif;
  const INT frames = animation_->FrameCount();
  description->imageCount = frames;
  if (frames >= 2) {
    Log().Info(L"Animation format file detected. The number of frames is %d.", frames);
    if (const std::optional<INT> delay = animation_->FirstDelay()) {
      // A frame without a delay is shown as browsers show it.
      const INT shown = *delay > 0 ? *delay : kUntimedDelay;
      Log().Info(L"Display period is %dms per frame", shown * 10);
      // The first frame's delay stands for all. A delay of 3 gives 100 / 3 = 33 images a second,
      // and one of 250 divides to 0 and is raised to 1.
      description->frameRate = RovaMakePair(static_cast<UINT>(std::max(100 / shown, 1)), 1);
    } else {
      description->frameRate = RovaMakePair(30000, 1001);
    }
  }
  return S_OK;
}

// For a single image the number plays no part. Its picture points into other_, so it ends with the
// next load.
HRESULT CStillGdiplusReader::PictureOf(const std::wstring& fileName, INT image, StillPicture* picture) {
  if (!SameStillPath(loadedPath_, fileName) && FAILED(LoadFile(fileName))) return E_FAIL;
  if (other_) {
    *picture = {other_->layout.fourCC, other_->pixels.data(), other_->width, other_->height, other_->pitch};
    return S_OK;
  }
  const HRESULT hr = animation_->Picture(image, picture);
  if (FAILED(hr)) Log().Error(L"bitmap image lock failed : %d", static_cast<INT>(hr));
  return hr;
}
