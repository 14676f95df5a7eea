/*
 * Stores the properties of a video stream and leaves pointer checks and result codes to the
 * HdpValue helpers. Texts can be unset by passing null, but the numbers and sizes arrive by value,
 * so once set they can be replaced and not cleared.
 */
#include "PaxContentParser/model/CVideo.h"

#include <cmath>

HRESULT CVideo::Create(IHdpVideo** out) { return platform::CreateComObject<CVideo>(out, platform::NoInit{}); }

HRESULT CVideo::GetFormat(LPCWSTR* format) { return HdpGetText(format_, format); }
HRESULT CVideo::SetFormat(LPCWSTR format) { return HdpSetText(format_, format); }
HRESULT CVideo::GetFrameRate(double* rate) { return HdpGetValue(frameRate_, rate); }
HRESULT CVideo::SetFrameRate(double rate) {
  // Not a rate, and it would be saved as a text no load reads back.
  if (!std::isfinite(rate)) return E_INVALIDARG;
  // The address of a parameter is not null, so HdpSetValue cannot take its unset branch here.
  return HdpSetValue(frameRate_, &rate);
}
HRESULT CVideo::GetBitRate(LONG* rate) { return HdpGetValue(bitRate_, rate); }
HRESULT CVideo::SetBitRate(LONG rate) { return HdpSetInteger(bitRate_, rate); }
HRESULT CVideo::GetSize(SIZE* size) { return HdpGetValue(size_, size); }
// A size of 0 by 0 is stored as a value: GetSize then gives S_OK, not E_FAIL.
HRESULT CVideo::SetSize(SIZE size) { return HdpSetValue(size_, &size); }
HRESULT CVideo::GetAspectRatio(SIZE* ratio) { return HdpGetValue(aspectRatio_, ratio); }
HRESULT CVideo::SetAspectRatio(SIZE ratio) { return HdpSetValue(aspectRatio_, &ratio); }
HRESULT CVideo::GetScanMode(LPCWSTR* mode) { return HdpGetText(scanMode_, mode); }
HRESULT CVideo::SetScanMode(LPCWSTR mode) { return HdpSetText(scanMode_, mode); }
HRESULT CVideo::GetStereoscopics(LPCWSTR* format) { return HdpGetText(stereoscopics_, format); }
HRESULT CVideo::SetStereoscopics(LPCWSTR format) { return HdpSetText(stereoscopics_, format); }
