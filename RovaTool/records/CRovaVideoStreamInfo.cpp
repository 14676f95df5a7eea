#include "RovaTool/records/CRovaVideoStreamInfo.h"

#include "RovaTool/records/CloneRecord.h"
#include "platform/com/Boundary.h"

HRESULT CRovaVideoStreamInfo::Create(IRovaVideoStreamInfo** out) {
  return platform::CreateComObject<CRovaVideoStreamInfo>(out, platform::NoInit{});
}

HRESULT CRovaVideoStreamInfo::SetFormatCode(INT formatCode) noexcept {
  formatCode_ = formatCode;
  return S_OK;
}

HRESULT CRovaVideoStreamInfo::SetBitrate(INT bitsPerSecond) noexcept {
  bitrate_ = bitsPerSecond;
  return S_OK;
}

INT CRovaVideoStreamInfo::GetFormatCode() noexcept { return formatCode_; }
INT CRovaVideoStreamInfo::GetBitrate() noexcept { return bitrate_; }

HRESULT CRovaVideoStreamInfo::Clone(IRovaVideoStreamInfo** out) noexcept try {
  return CloneRecord<IRovaVideoStreamInfo>(this, out, Create);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoStreamInfo::CopyTo(IRovaVideoStreamInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  destination->SetFormatCode(formatCode_);
  destination->SetBitrate(bitrate_);
  return S_OK;
}

// The logger is ignored; it is not passed on to Create.
PLATFORM_EXPORT HRESULT CreateRovaVideoStreamInfo(IRovaVideoStreamInfo** out, IRovaLogger*) {
  return CRovaVideoStreamInfo::Create(out);
}
