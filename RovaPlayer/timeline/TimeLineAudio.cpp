// The sound of one presented frame: the samples of the audio track's file
// that the playback step covers, reversed when playing backwards, stretched
// or squeezed into exactly one frame's worth of that file's samples, each
// block joined to the one before without a gap or an overlap.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"
#include "RovaPlayer/timelineaudio/ConvertAudioSamples.h"

namespace {

void Silence(IRovaAudioFrame* audio) {
  if (audio->GetDataPointer() && audio->GetDataLength() > 0)
    std::memset(audio->GetDataPointer(), 0, static_cast<size_t>(audio->GetDataLength()));
}

}  // namespace

HRESULT CTimeLineFilePlayer::RenderAudioAt(INT64 position, IRovaAudioFrame* audio, INT step) {
  if (!audio) return E_POINTER;
  if (silenceNextAudio_.exchange(0) != 0)
    Silence(audio);
  else if (FAILED(ReadAudioBlock(position, audio, step)))
    Silence(audio);
  platform::ComPtr<IRovaAudioFrame2> meter;
  if (SUCCEEDED(audio->QueryInterface(platform::IidOf<IRovaAudioFrame2>(),
                                      reinterpret_cast<void**>(meter.ReleaseAndGetAddressOf()))))
    meter->UpdateChannelLevels();
  return S_OK;
}

HRESULT CTimeLineFilePlayer::ReadAudioBlock(INT64 position, IRovaAudioFrame* audio, INT step) {
  if (tracks_.empty() || !audioScratch_[0] || !audioScratch_[1] || !rateConverter_) return E_FAIL;
  INT track = audioTrack_;
  if (track < 0 || track >= static_cast<INT>(tracks_.size())) track = 0;
  INT fileFrame = 0;
  INT64 inFile = 0;
  platform::ComPtr<IRovaFileReader> reader;
  HRESULT hr = tracks_[static_cast<size_t>(track)].reader->FindFile(position, nullptr, &fileFrame, &inFile,
                                                                    reader.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaAudioInfo> sound;
  if (FAILED(reader->GetAudioInfo(sound.ReleaseAndGetAddressOf())) || !sound) return E_FAIL;
  platform::ComPtr<IRovaVideoInfo> picture;
  hr = reader->GetVideoInfo(picture.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaSampleCalc> samples;
  hr = CreateRovaSampleCalc(samples.ReleaseAndGetAddressOf(), sound->GetSamplesPerSec(), picture->GetFrameRate(),
                            logger_);
  if (FAILED(hr)) return hr;

  const INT64 frameSamples = samples->SamplesBeforeFrame(fileFrame + 1) - samples->SamplesBeforeFrame(fileFrame);
  INT64 first = samples->SamplesBeforeFrame(fileFrame) + (inFile - 16 * INT64{fileFrame}) * frameSamples / 16;
  const INT timeline = static_cast<INT>(position);
  INT64 count = (samples->SamplesBeforeFrame(timeline + std::abs(step)) - samples->SamplesBeforeFrame(timeline)) / 16;
  const INT64 startMark = audioCursorStart_;
  const INT64 endMark = audioCursorEnd_;
  if (step < 0) {
    if (startMark >= 0 && std::llabs(startMark - count - first) < 2) count = startMark - first;
  } else if (fileFrame != 0 && endMark >= 0 && std::llabs(first - endMark) < 2) {
    count += first - endMark;
    first = endMark;
  }
  if (count <= 0 || frameSamples <= 0) return E_FAIL;

  const INT blockAlign = sound->GetBlockAlign();
  const INT bytes = static_cast<INT>(std::max(count, frameSamples) * blockAlign);
  for (auto& scratch : audioScratch_) {
    hr = scratch->SetLength(bytes);
    if (FAILED(hr)) return hr;
  }
  hr = audio->SetSampleCount(static_cast<INT>(frameSamples));
  if (FAILED(hr)) return hr;
  INT read = 0;
  hr = reader->GetAudioBuffer(first, audioScratch_[0]->GetPointer(), static_cast<INT>(count), &read, step < 0 ? 1 : 0);
  if (FAILED(hr) || read <= 0) return E_FAIL;
  audioCursorStart_ = first;
  audioCursorEnd_ = first + read;

  const INT channels = sound->GetChannels();
  const INT sampleBytes = (sound->GetBitsPerSample() + 7) / 8;
  const INT frameBytes = channels * sampleBytes;
  if (step < 0) {
    const BYTE* from = audioScratch_[0]->GetPointer();
    BYTE* to = audioScratch_[1]->GetPointer();
    for (INT i = 0; i < read; ++i)
      std::memcpy(to + static_cast<size_t>(i) * static_cast<size_t>(frameBytes),
                  from + static_cast<size_t>(read - 1 - i) * static_cast<size_t>(frameBytes),
                  static_cast<size_t>(frameBytes));
    std::swap(audioScratch_[0], audioScratch_[1]);
  }
  platform::ComPtr<IRovaAudioInfo> target;
  hr = audio->GetAudioInfo(target.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  const INT frames = static_cast<INT>(frameSamples);
  // A file rate above the output's would not fit one frame of it.
  if (INT64{frames} * target->GetBlockAlign() > audio->GetDataLength()) return E_FAIL;
  if (target->GetBitsPerSample() == sound->GetBitsPerSample() && target->GetChannels() == channels)
    return rateConverter_->Convert(audioScratch_[0]->GetPointer(), channels, sampleBytes, read, audio->GetDataPointer(),
                                   frames);
  hr = rateConverter_->Convert(audioScratch_[0]->GetPointer(), channels, sampleBytes, read,
                               audioScratch_[1]->GetPointer(), frames);
  if (FAILED(hr)) return hr;
  ConvertAudioSamples(frames, audioScratch_[1]->GetPointer(), sound.Get(), audio->GetDataPointer(), target.Get());
  return S_OK;
}
