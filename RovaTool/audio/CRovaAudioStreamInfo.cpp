/*
 * Keeps a format code and a bitrate exactly as they were set, with no check of either and no link
 * between them. Cloning and copying carry both values to another record.
 */
#include "RovaTool/audio/CRovaAudioStreamInfo.h"

#include "RovaTool/records/CloneRecord.h"

HRESULT CRovaAudioStreamInfo::Create(IRovaAudioStreamInfo** out) {
  return platform::CreateComObject<CRovaAudioStreamInfo>(out, platform::NoInit{});
}

HRESULT CRovaAudioStreamInfo::SetFormatCode(INT formatCode) {
  formatCode_ = formatCode;
  return S_OK;
}

HRESULT CRovaAudioStreamInfo::SetBitrate(INT bitsPerSecond) {
  bitrate_ = bitsPerSecond;
  return S_OK;
}

INT CRovaAudioStreamInfo::GetFormatCode() { return formatCode_; }

INT CRovaAudioStreamInfo::GetBitrate() { return bitrate_; }

HRESULT CRovaAudioStreamInfo::Clone(IRovaAudioStreamInfo** out) {
  return CloneRecord<IRovaAudioStreamInfo>(this, out, Create);
}

// Writes through the interface's setters, so the destination can be another implementation. A null
// destination is refused before anything is written.
HRESULT CRovaAudioStreamInfo::CopyTo(IRovaAudioStreamInfo* destination) {
  if (!destination) return E_POINTER;
  destination->SetFormatCode(formatCode_);
  destination->SetBitrate(bitrate_);
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaAudioStreamInfo(IRovaAudioStreamInfo** out, IRovaLogger*) {
  return CRovaAudioStreamInfo::Create(out);
}
