/*
 * Fetches the sound belonging to a timeline position and stretches or squeezes it to the length of
 * one video frame, so the step sets the playback speed. Read() finds the file, works out the
 * sample range, joins it to the previous block through the caller's two marks, reverses it for
 * backward play and converts rate and format. Initialize() has to succeed first. The two scratch
 * buffers are shared by all calls and used without a lock here, so calls on one object must not
 * overlap.
 */
#include "RovaPlayer/timelineaudio/TimelineAudioBlocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "RovaPlayer/timelineaudio/ConvertAudioSamples.h"

namespace {

constexpr INT kScratchBytes = 4096;

}  // namespace

TimelineAudioBlocks::TimelineAudioBlocks(IRovaLogger* logger) : log_(logger) {}

HRESULT TimelineAudioBlocks::Initialize() {
  HRESULT hr = S_OK;
  for (auto& scratch : scratch_)
    if (SUCCEEDED(hr)) hr = CreateRovaBuffer(scratch.ReleaseAndGetAddressOf(), kScratchBytes, log_.Get());
  if (SUCCEEDED(hr)) hr = CreateRovaSamplingRateConverter(converter_.ReleaseAndGetAddressOf(), log_.Get());
  return hr;
}

HRESULT TimelineAudioBlocks::Read(CTrackReader& track, INT64 position, INT step, IRovaAudioFrame* audio,
                                  std::atomic<INT64>& startMark, std::atomic<INT64>& endMark) {
  if (!audio || !converter_) return E_FAIL;
  INT fileFrame = 0;
  INT64 inFile = 0;
  platform::ComPtr<IRovaFileReader> reader;
  HRESULT hr = track.FindFile(position, nullptr, &fileFrame, &inFile, reader.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaAudioInfo> sound;
  if (FAILED(reader->GetAudioInfo(sound.ReleaseAndGetAddressOf())) || !sound) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> picture;
  hr = reader->GetVideoInfo(picture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaSampleCalc> samples;
  hr = CreateRovaSampleCalc(samples.ReleaseAndGetAddressOf(), sound->GetSamplesPerSec(), picture->GetFrameRate(),
                            log_.Get());
  if (FAILED(hr)) return hr;

  const INT64 frameSamples = samples->SamplesBeforeFrame(fileFrame + 1) - samples->SamplesBeforeFrame(fileFrame);
  // Positions count sixteenths of a frame. With 1920 samples a frame, file frame 10 and inFile 168
  // give 19200 + 8 * 1920 / 16 = 20160.
  INT64 first = samples->SamplesBeforeFrame(fileFrame) + (inFile - 16 * INT64{fileFrame}) * frameSamples / 16;
  const INT timeline = static_cast<INT>(position);
  // The step is in sixteenths too, but is counted as whole frames and then divided by 16: a step
  // of 8 gives 15360 / 16 = 960 samples.
  INT64 count = (samples->SamplesBeforeFrame(timeline + std::abs(step)) - samples->SamplesBeforeFrame(timeline)) / 16;
  const INT64 lastStart = startMark;
  const INT64 lastEnd = endMark;
  // Rounding can leave neighbouring blocks one sample apart, which is closed here. Forward, with
  // an old end of 1920, first 1921 and count 1920 become 1920 and 1921, so the end stays at 3841.
  // Backward, the count is changed so that the block ends where the last one began. Negative marks
  // switch this off.
  if (step < 0) {
    if (lastStart >= 0 && std::llabs(lastStart - count - first) < 2) count = lastStart - first;
  } else if (fileFrame != 0 && lastEnd >= 0 && std::llabs(first - lastEnd) < 2) {
    count += first - lastEnd;
    first = lastEnd;
  }
  if (count <= 0 || frameSamples <= 0) return E_FAIL;

  const INT blockAlign = sound->GetBlockAlign();
  // Sized for the larger of the two lengths, since a buffer may hold either the samples read or
  // the converted frame.
  const INT bytes = static_cast<INT>(std::max(count, frameSamples) * blockAlign);
  for (auto& scratch : scratch_) {
    hr = scratch->SetLength(bytes);
    if (FAILED(hr)) return hr;
  }
  platform::ComPtr<IRovaAudioInfo> target;
  hr = audio->GetAudioInfo(target.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const INT frames = static_cast<INT>(frameSamples);
  hr = audio->SetSampleCount(frames);
  if (FAILED(hr)) return hr;
  INT read = 0;
  hr = reader->GetAudioBuffer(first, scratch_[0]->GetPointer(), static_cast<INT>(count), &read, step < 0 ? 1 : 0);
  if (FAILED(hr) || read <= 0) return E_FAIL;
  // The marks move only after a successful read and record what was really read, not what was
  // asked for.
  startMark = first;
  endMark = first + read;

  const INT channels = sound->GetChannels();
  const INT sampleBytes = (sound->GetBitsPerSample() + 7) / 8;
  const size_t frameBytes = static_cast<size_t>(channels * sampleBytes);
  if (step < 0) {
    const BYTE* from = scratch_[0]->GetPointer();
    BYTE* to = scratch_[1]->GetPointer();
    // Whole sample frames change places, so the channels keep their order. The swap then puts the
    // result back in the first buffer.
    for (size_t i = 0, n = static_cast<size_t>(read); i < n; ++i)
      std::memcpy(to + i * frameBytes, from + (n - 1 - i) * frameBytes, frameBytes);
    std::swap(scratch_[0], scratch_[1]);
  }
  // With matching formats the rate converter writes straight into the audio frame; otherwise its
  // output stops in the second buffer for ConvertAudioSamples().
  if (target->GetBitsPerSample() == sound->GetBitsPerSample() && target->GetChannels() == channels)
    return converter_->Convert(scratch_[0]->GetPointer(), channels, sampleBytes, read, audio->GetDataPointer(), frames);
  hr = converter_->Convert(scratch_[0]->GetPointer(), channels, sampleBytes, read, scratch_[1]->GetPointer(), frames);
  if (FAILED(hr)) return hr;
  ConvertAudioSamples(frames, scratch_[1]->GetPointer(), sound.Get(), audio->GetDataPointer(), target.Get());
  return S_OK;
}
