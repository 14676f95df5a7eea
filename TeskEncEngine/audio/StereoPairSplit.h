#pragma once
// The rules the compressing audio encoders (AAC, Opus, MPEG audio) share:
// they take 1, 2, 4, 6 or 8 channels of 16- or 24-bit PCM and encode each
// pair of channels as one 16-bit stereo stream, stream index i carrying
// channels 2i and 2i + 1 (a last single channel on both sides). A 24-bit
// sample gives its upper two bytes.

#include <functional>
#include <vector>

#include "RovaAudio.h"
#include "TeskLogger.h"

// S_OK for a source the compressing encoders take; otherwise one error line
// and TESK_E_INVALID_PARAMETER.
[[nodiscard]] HRESULT CheckStereoPairSource(ITeskLogger* logger, IRovaAudioInfo* format);

// The number of stereo streams of a source.
constexpr INT StereoPairCount(INT channels) { return (channels + 1) / 2; }

class StereoPairSplitter {
 public:
  // One pair's 16-bit stereo samples; a failure ends the block.
  using PairEncoder = std::function<HRESULT(INT pair, const BYTE* samples, UINT length)>;

  // format has passed CheckStereoPairSource. Room for one second is made at once.
  explicit StereoPairSplitter(IRovaAudioInfo* format);

  // Hands each pair of the block's whole frames to encode in order; a
  // 2-channel 16-bit block goes unchanged. TESK_E_AUDIO_ENCODE when a pair
  // fails, the pairs after it getting nothing of this block.
  [[nodiscard]] HRESULT Split(const BYTE* block, UINT length, const PairEncoder& encode);

 private:
  INT channels_;
  INT bytesPerSample_;
  std::vector<BYTE> pair_;
};
