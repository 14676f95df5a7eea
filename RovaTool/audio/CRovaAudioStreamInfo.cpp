/*
 * Stores a format code and a bitrate exactly as given, with no range check, and can copy both into
 * another record.
 */
#include "RovaTool/audio/CRovaAudioStreamInfo.h"

#include "RovaTool/records/CloneRecord.h"
#include "platform/com/Boundary.h"

HRESULT CRovaAudioStreamInfo::Create(IRovaAudioStreamInfo** out) {
  return platform::CreateComObject<CRovaAudioStreamInfo>(out, platform::NoInit{});
}

HRESULT CRovaAudioStreamInfo::SetFormatCode(INT formatCode) noexcept {
  formatCode_ = formatCode;
  return S_OK;
}

HRESULT CRovaAudioStreamInfo::SetBitrate(INT bitsPerSecond) noexcept {
  bitrate_ = bitsPerSecond;
  return S_OK;
}

INT CRovaAudioStreamInfo::GetFormatCode() noexcept { return formatCode_; }

INT CRovaAudioStreamInfo::GetBitrate() noexcept { return bitrate_; }

// An exception leaving a noexcept function would end the process, so the handler turns it into an
// HRESULT.
HRESULT CRovaAudioStreamInfo::Clone(IRovaAudioStreamInfo** out) noexcept try {
  return CloneRecord<IRovaAudioStreamInfo>(this, out, Create);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Goes through the interface's setters, so the destination may be another implementation; null is
// refused first.
HRESULT CRovaAudioStreamInfo::CopyTo(IRovaAudioStreamInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  destination->SetFormatCode(formatCode_);
  destination->SetBitrate(bitrate_);
  return S_OK;
}

// The logger is accepted but not used.
PLATFORM_EXPORT HRESULT CreateRovaAudioStreamInfo(IRovaAudioStreamInfo** out, IRovaLogger*) {
  return CRovaAudioStreamInfo::Create(out);
}
