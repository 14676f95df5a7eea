#include "PaxContentParser/model/CVideo.h"

#include <cmath>
#include "platform/com/Boundary.h"

HRESULT CVideo::Create(IHdpVideo** out) noexcept { return platform::CreateComObject<CVideo>(out, platform::NoInit{}); }

HRESULT CVideo::GetFormat(LPCWSTR* format) noexcept { return HdpGetText(format_, format); }
HRESULT CVideo::SetFormat(LPCWSTR format) noexcept { return HdpSetText(format_, format); }
HRESULT CVideo::GetFrameRate(double* rate) noexcept { return HdpGetValue(frameRate_, rate); }
HRESULT CVideo::SetFrameRate(double rate) noexcept try {
  // Not a rate, and it would be saved as a text no load reads back.
  if (!std::isfinite(rate)) return E_INVALIDARG;
  return HdpSetValue(frameRate_, &rate);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::GetBitRate(LONG* rate) noexcept { return HdpGetValue(bitRate_, rate); }
HRESULT CVideo::SetBitRate(LONG rate) noexcept { return HdpSetInteger(bitRate_, rate); }
HRESULT CVideo::GetSize(SIZE* size) noexcept { return HdpGetValue(size_, size); }
HRESULT CVideo::SetSize(SIZE size) noexcept { return HdpSetValue(size_, &size); }
HRESULT CVideo::GetAspectRatio(SIZE* ratio) noexcept { return HdpGetValue(aspectRatio_, ratio); }
HRESULT CVideo::SetAspectRatio(SIZE ratio) noexcept { return HdpSetValue(aspectRatio_, &ratio); }
HRESULT CVideo::GetScanMode(LPCWSTR* mode) noexcept { return HdpGetText(scanMode_, mode); }
HRESULT CVideo::SetScanMode(LPCWSTR mode) noexcept { return HdpSetText(scanMode_, mode); }
HRESULT CVideo::GetStereoscopics(LPCWSTR* format) noexcept { return HdpGetText(stereoscopics_, format); }
HRESULT CVideo::SetStereoscopics(LPCWSTR format) noexcept { return HdpSetText(stereoscopics_, format); }
