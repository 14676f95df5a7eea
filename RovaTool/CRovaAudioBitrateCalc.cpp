/*
 * Averages a stream's bitrate from running totals of bytes and samples. AddSample does no more
 * than add; GetBitrate divides when asked, so it can be called at any point and covers everything
 * added so far.
 */
#include "RovaTool/CRovaAudioBitrateCalc.h"

namespace {

// Bitrates from 24,001 to 1,160,000 bit/s snap to the nearest step of 16 kbit/s
// between 32,000 and 1,152,000 (a step owns the 16,000 bit/s that end 8,000
// above it); anything outside stays as measured.
INT NominalBitrate(INT exact) {
  constexpr INT kLowest = 24000, kHighest = 1160000, kStep = 16000;
  if (exact <= kLowest || exact > kHighest) return exact;
  // The -1 gives a step's upper edge to that step: 120,000 becomes 112,000 and 120,001 becomes
  // 128,000.
  return kLowest + kStep / 2 + (exact - kLowest - 1) / kStep * kStep;
}

}  // namespace

HRESULT CRovaAudioBitrateCalc::Create(IRovaAudioBitrateCalc** out, INT samplesPerSec, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaAudioBitrateCalc>(out, platform::NoInit{}, samplesPerSec, logger);
}

CRovaAudioBitrateCalc::CRovaAudioBitrateCalc(INT samplesPerSec, IRovaLogger* logger)
    : log_(logger), samplesPerSec_(samplesPerSec) {}

HRESULT CRovaAudioBitrateCalc::AddSample(INT bytes, INT samples) {
  byteTotal_ += bytes;
  sampleTotal_ += samples;
  return S_OK;
}

HRESULT CRovaAudioBitrateCalc::GetBitrate(INT* nominal, INT* exact) {
  if (samplesPerSec_ == 0) {
    log_.Error(L"SamplesPerSec is 0. cannot calculate");
    return E_INVALIDARG;
  }
  // Also the state before the first AddSample; the division below needs a non-zero total.
  if (sampleTotal_ == 0) {
    log_.Error(L"toal sample sum is 0. cannot calculate");
    return E_INVALIDARG;
  }
  // Bytes per sample times samples per second times 8: 16,000 bytes over 48,000 samples at 48,000
  // Hz give 128,000. Multiplying first keeps the fraction that bytes per sample would lose.
  const INT measured = static_cast<INT>(samplesPerSec_ * byteTotal_ * 8 / sampleTotal_);
  // Either output may be null when the caller wants just the other.
  if (nominal) *nominal = NominalBitrate(measured);
  if (exact) *exact = measured;
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaAudioBitrateCalc(IRovaAudioBitrateCalc** out, INT samplesPerSec,
                                                   IRovaLogger* logger) {
  return CRovaAudioBitrateCalc::Create(out, samplesPerSec, logger);
}
