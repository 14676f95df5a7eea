/*
 * Checks a PCM source and cuts its blocks into 16-bit stereo streams, one per channel pair. The
 * splitter relies on the check having passed: it divides by the frame size and subtracts 2 from
 * the sample size. Pairs go to the callback one after another through one shared buffer.
 */
#include "TeskEncEngine/audio/StereoPairSplit.h"

#include <cstring>

#include "TeskEncodeResult.h"

HRESULT CheckStereoPairSource(ITeskLogger* logger, IRovaAudioInfo* format) {
  if (!format) {
    if (logger) logger->ErrorLog(L"no source audio format");
    return TESK_E_INVALID_PARAMETER;
  }
  const INT channels = format->GetChannels();
  if (channels != 1 && channels != 2 && channels != 4 && channels != 6 && channels != 8) {
    if (logger) logger->ErrorLog(L"not supported source audio channel - %dch", channels);
    return TESK_E_INVALID_PARAMETER;
  }
  const INT bits = format->GetBitsPerSample();
  if (bits != 16 && bits != 24) {
    if (logger) logger->ErrorLog(L"not supported source audio bits per sample - %d", bits);
    return TESK_E_INVALID_PARAMETER;
  }
  return S_OK;
}

StereoPairSplitter::StereoPairSplitter(IRovaAudioInfo* format)
    : channels_(format->GetChannels()), bytesPerSample_(format->GetBitsPerSample() / 8) {
  // Four bytes per stereo frame: 192,000 bytes at 48,000 Hz. Blocks of up to a second then need no
  // reallocation.
  pair_.reserve(static_cast<std::size_t>(format->GetSamplesPerSec()) * 4);
}

HRESULT StereoPairSplitter::Split(const BYTE* block, UINT length, const PairEncoder& encode) {
  // Already in the output layout, so the caller's memory is passed on without a copy. Only an
  // incomplete last frame is cut: 1030 bytes become 1028.
  if (channels_ == 2 && bytesPerSample_ == 2)
    return FAILED(encode(0, block, length - length % 4)) ? TESK_E_AUDIO_ENCODE : S_OK;
  const std::size_t frameBytes = static_cast<std::size_t>(channels_) * static_cast<std::size_t>(bytesPerSample_);
  // Bytes after the last whole frame are dropped, not kept for the next block.
  const std::size_t frames = length / frameBytes;
  pair_.resize(frames * 4);
  // The upper two bytes of a sample: all of a 16-bit one, bytes 1 and 2 of a 24-bit one.
  const std::size_t high = static_cast<std::size_t>(bytesPerSample_) - 2;
  for (INT pair = 0; pair < StereoPairCount(channels_); ++pair) {
    const INT left = 2 * pair;
    // For 6 channels of 24 bits, pair 1 reads channels 2 and 3, at frame offsets 7 and 10. Mono
    // uses channel 0 twice.
    const INT right = left + 1 < channels_ ? left + 1 : left;
    const BYTE* frame = block;
    BYTE* out = pair_.data();
    for (std::size_t f = 0; f < frames; ++f, frame += frameBytes, out += 4) {
      std::memcpy(out, frame + static_cast<std::size_t>(left * bytesPerSample_) + high, 2);
      std::memcpy(out + 2, frame + static_cast<std::size_t>(right * bytesPerSample_) + high, 2);
    }
    // The next pair overwrites this buffer, so encode must finish with the samples before it
    // returns.
    if (FAILED(encode(pair, pair_.data(), static_cast<UINT>(pair_.size())))) return TESK_E_AUDIO_ENCODE;
  }
  return S_OK;
}
