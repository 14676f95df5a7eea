/*
 * Stores sample rate, sample size and channel count, and computes block align and byte rate from
 * them at each call. The setters take any value unchecked; only the computed values are tested for
 * range.
 */
#include "RovaTool/audio/CRovaAudioInfo.h"

#include <utility>

#include "RovaTool/records/CloneRecord.h"
#include "platform/com/Boundary.h"

namespace {

// Products of untrusted header values can exceed 32 bits; such a value is
// meaningless to every caller, so it is reported as 0.
INT ToInt(INT64 value) noexcept { return std::in_range<INT>(value) ? static_cast<INT>(value) : 0; }

// Rounds the sample size up to whole bytes: 20 bits in 2 channels give 27 / 8 = 3 bytes, times 2
// is 6.
INT64 BlockAlign(INT bitsPerSample, INT channels) noexcept { return (INT64{bitsPerSample} + 7) / 8 * channels; }

}  // namespace

HRESULT CRovaAudioInfo::Create(IRovaAudioInfo** out) {
  return platform::CreateComObject<CRovaAudioInfo>(out, platform::NoInit{});
}

HRESULT CRovaAudioInfo::SetSamplesPerSec(INT samplesPerSec) noexcept {
  samplesPerSec_ = samplesPerSec;
  return S_OK;
}

HRESULT CRovaAudioInfo::SetBitsPerSample(INT bitsPerSample) noexcept {
  bitsPerSample_ = bitsPerSample;
  return S_OK;
}

HRESULT CRovaAudioInfo::SetChannels(INT channels) noexcept {
  channels_ = channels;
  return S_OK;
}

INT CRovaAudioInfo::GetSamplesPerSec() noexcept { return samplesPerSec_; }

INT CRovaAudioInfo::GetBitsPerSample() noexcept { return bitsPerSample_; }

INT CRovaAudioInfo::GetChannels() noexcept { return channels_; }

INT CRovaAudioInfo::GetBlockAlign() noexcept { return ToInt(BlockAlign(bitsPerSample_, channels_)); }

// Builds on the reported block align, so one that did not fit makes this 0 as well. A block align
// of 6 at 48,000 Hz gives 288,000.
INT CRovaAudioInfo::GetAvgBytesPerSec() noexcept { return ToInt(INT64{GetBlockAlign()} * samplesPerSec_); }

HRESULT CRovaAudioInfo::Clone(IRovaAudioInfo** out) noexcept try {
  return CloneRecord<IRovaAudioInfo>(this, out, Create);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaAudioInfo::CopyTo(IRovaAudioInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  // Goes through the interface's setters, so the destination need not be this class. The computed
  // values follow from these three.
  destination->SetSamplesPerSec(samplesPerSec_);
  destination->SetBitsPerSample(bitsPerSample_);
  destination->SetChannels(channels_);
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaAudioInfo(IRovaAudioInfo** out, IRovaLogger*) { return CRovaAudioInfo::Create(out); }
