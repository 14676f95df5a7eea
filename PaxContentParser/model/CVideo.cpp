#include "PaxContentParser/model/CVideo.h"

#include <cmath>
#include "platform/com/Boundary.h"

HRESULT CVideo::Create(IHdpVideo** out) { return platform::CreateComObject<CVideo>(out, platform::NoInit{}); }

HRESULT CVideo::GetFormat(LPCWSTR* format) noexcept try { return HdpGetText(format_, format); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::SetFormat(LPCWSTR format) noexcept try { return HdpSetText(format_, format); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::GetFrameRate(double* rate) noexcept try { return HdpGetValue(frameRate_, rate); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::SetFrameRate(double rate) noexcept try {
  // Not a rate, and it would be saved as a text no load reads back.
  if (!std::isfinite(rate)) return E_INVALIDARG;
  return HdpSetValue(frameRate_, &rate);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::GetBitRate(LONG* rate) noexcept try { return HdpGetValue(bitRate_, rate); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::SetBitRate(LONG rate) noexcept try { return HdpSetInteger(bitRate_, rate); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::GetSize(SIZE* size) noexcept try { return HdpGetValue(size_, size); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::SetSize(SIZE size) noexcept try { return HdpSetValue(size_, &size); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::GetAspectRatio(SIZE* ratio) noexcept try { return HdpGetValue(aspectRatio_, ratio); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::SetAspectRatio(SIZE ratio) noexcept try { return HdpSetValue(aspectRatio_, &ratio); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::GetScanMode(LPCWSTR* mode) noexcept try { return HdpGetText(scanMode_, mode); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::SetScanMode(LPCWSTR mode) noexcept try { return HdpSetText(scanMode_, mode); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::GetStereoscopics(LPCWSTR* format) noexcept try {
  return HdpGetText(stereoscopics_, format);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CVideo::SetStereoscopics(LPCWSTR format) noexcept try {
  return HdpSetText(stereoscopics_, format);
} catch (...) {
  return platform::ResultOfCurrentException();
}
