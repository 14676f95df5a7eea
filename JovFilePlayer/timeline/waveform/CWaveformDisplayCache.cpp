/*
 * Hands the drawn outline between threads by copying it under the lock, so neither side holds a
 * reference into the other's lists.
 */
#include "JovFilePlayer/timeline/waveform/CWaveformDisplayCache.h"

void CWaveformDisplayCache::SetData(const std::vector<WAVEFORM_BAND_POINTS>& bands) {
  CAutoLock held(&lock_);
  bands_ = bands;
}

void CWaveformDisplayCache::GetData(std::vector<WAVEFORM_BAND_POINTS>& bands) {
  CAutoLock held(&lock_);
  bands = bands_;
}
