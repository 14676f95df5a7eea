/*
 * Decodes one image file at a time and keeps the result, so repeated requests for the same file
 * are served from memory. Opening a file decodes it and the description is read from that copy; a
 * picture request for another path drops the copy and decodes the new file in its place.
 */
#include "RovaReader/stills/CStillWicReader.h"
#include "common/log/UrlForLog.h"

#include <cwctype>

namespace {

// Compares without regard to case, one character at a time, so a path that differs only in case
// reuses the decoded picture.
bool SamePath(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

}  // namespace

HRESULT CStillWicReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CStillWicReader>(out, platform::NoInit{}, logger);
}

HRESULT CStillWicReader::LoadFile(const std::wstring& path) {
  loaded_.reset();
  // Decoding goes into a local that is stored only on success, so loaded_ never holds a
  // half-decoded image.
  LoadedFile file{path, {}};
  const HRESULT hr = DecodeStillImage(path, Log(), Limits(), file.image);
  if (FAILED(hr)) {
    Log().Error(L"cannot decode file : %s. error : %08x", PathForLog(path.c_str()).c_str(), static_cast<UINT>(hr));
    return hr;
  }
  loaded_ = std::move(file);
  return S_OK;
}

HRESULT CStillWicReader::Describe(StillDescription* description) {
  if (!loaded_) return E_FAIL;
  const StillImage& image = loaded_->image;
  Log().Info(L"pixel format : %S", image.decodedFormat);
  bool known = false;
  description->fourCC = ReportedFourCC(image.kind, &known);
  // An unknown format is only logged; the FourCC returned with it is still reported and the open
  // goes on.
  if (!known) Log().Warn(L"unknown pixel format");
  description->width = image.width;
  description->height = image.height;
  description->formatCode = image.container;
  if (image.container == RovaVideo_StillUnknown) Log().Error(L"unknown format detected.");
  return S_OK;
}

// The image number is ignored, as one picture is kept for each file. The result borrows the pixels
// of loaded_, so it is good only until another file is loaded or this one is unloaded.
HRESULT CStillWicReader::PictureOf(const std::wstring& fileName, INT, StillPicture* picture) {
  if (loaded_ && !SamePath(loaded_->path, fileName)) loaded_.reset();
  if (!loaded_) {
    LoadedFile file{fileName, {}};
    const HRESULT hr = DecodeStillImage(fileName, Log(), Limits(), file.image);
    if (FAILED(hr)) {
      Log().Error(L"file open failed : %08x, path : %s", static_cast<UINT>(hr), PathForLog(fileName.c_str()).c_str());
      return hr;
    }
    loaded_ = std::move(file);
  }
  const StillImage& image = loaded_->image;
  if (!image.layout.known) Log().Info(L"unknwon pixel format : %S", image.decodedFormat);
  *picture = {image.layout.fourCC, image.pixels.data(), image.width, image.height, image.pitch};
  return S_OK;
}
