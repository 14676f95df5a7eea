#include "RovaTool/audio/CRovaAudioBitrateCalc.h"

#include <limits>
#include "platform/com/Boundary.h"

namespace {

// Bitrates from 24,001 to 1,160,000 bit/s snap to the nearest step of 16 kbit/s
// between 32,000 and 1,152,000 (a step owns the 16,000 bit/s that end 8,000
// above it); anything outside stays as measured.
INT NominalBitrate(INT exact) {
  constexpr INT kLowest = 24000, kHighest = 1160000, kStep = 16000;
  if (exact <= kLowest || exact > kHighest) return exact;
  return kLowest + kStep / 2 + (exact - kLowest - 1) / kStep * kStep;
}

// A rate that no 32-bit value holds (or a negative one, from negative
// totals) is no value, 0, as the video records report sizes.
INT FitOrNoValue(__int128 rate) {
  return rate >= 0 && rate <= std::numeric_limits<INT>::max() ? static_cast<INT>(rate) : 0;
}

}  // namespace

HRESULT CRovaAudioBitrateCalc::Create(IRovaAudioBitrateCalc** out, INT samplesPerSec, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaAudioBitrateCalc>(out, platform::NoInit{}, samplesPerSec, logger);
}

CRovaAudioBitrateCalc::CRovaAudioBitrateCalc(INT samplesPerSec, IRovaLogger* logger)
    : log_(logger), samplesPerSec_(samplesPerSec) {}

HRESULT CRovaAudioBitrateCalc::AddSample(INT bytes, INT samples) noexcept {
  byteTotal_ += bytes;
  sampleTotal_ += samples;
  return S_OK;
}

HRESULT CRovaAudioBitrateCalc::GetBitrate(INT* nominal, INT* exact) noexcept try {
  if (samplesPerSec_ == 0) {
    log_.Error(L"SamplesPerSec is 0. cannot calculate");
    return E_INVALIDARG;
  }
  if (sampleTotal_ == 0) {
    log_.Error(L"toal sample sum is 0. cannot calculate");
    return E_INVALIDARG;
  }
  // A claimed rate times a long stream's bytes passes 64 bits.
  const __int128 product = static_cast<__int128>(samplesPerSec_) * byteTotal_ * 8;
  const INT measured = FitOrNoValue(product / sampleTotal_);
  if (nominal) *nominal = NominalBitrate(measured);
  if (exact) *exact = measured;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

PLATFORM_EXPORT HRESULT CreateRovaAudioBitrateCalc(IRovaAudioBitrateCalc** out, INT samplesPerSec,
                                                   IRovaLogger* logger) {
  return CRovaAudioBitrateCalc::Create(out, samplesPerSec, logger);
}
