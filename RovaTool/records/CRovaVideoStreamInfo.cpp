/*
 * Holds a stream's format code and bit rate as a COM record. Neither value is checked or derived
 * from the other, and Clone builds a new record that CopyTo then fills.
 */
#include "RovaTool/records/CRovaVideoStreamInfo.h"

#include "RovaTool/records/CloneRecord.h"

HRESULT CRovaVideoStreamInfo::Create(IRovaVideoStreamInfo** out) {
  return platform::CreateComObject<CRovaVideoStreamInfo>(out, platform::NoInit{});
}

HRESULT CRovaVideoStreamInfo::SetFormatCode(INT formatCode) {
  formatCode_ = formatCode;
  return S_OK;
}

HRESULT CRovaVideoStreamInfo::SetBitrate(INT bitsPerSecond) {
  bitrate_ = bitsPerSecond;
  return S_OK;
}

INT CRovaVideoStreamInfo::GetFormatCode() { return formatCode_; }
INT CRovaVideoStreamInfo::GetBitrate() { return bitrate_; }

HRESULT CRovaVideoStreamInfo::Clone(IRovaVideoStreamInfo** out) {
  return CloneRecord<IRovaVideoStreamInfo>(this, out, Create);
}

HRESULT CRovaVideoStreamInfo::CopyTo(IRovaVideoStreamInfo* destination) {
  if (!destination) return E_POINTER;
  // Written through the destination's setters, so any implementation of the interface can receive
  // the copy. Both values are replaced, including ones still at their defaults.
  destination->SetFormatCode(formatCode_);
  destination->SetBitrate(bitrate_);
  return S_OK;
}

// The logger is ignored; it is not passed on to Create.
PLATFORM_EXPORT HRESULT CreateRovaVideoStreamInfo(IRovaVideoStreamInfo** out, IRovaLogger*) {
  return CRovaVideoStreamInfo::Create(out);
}
