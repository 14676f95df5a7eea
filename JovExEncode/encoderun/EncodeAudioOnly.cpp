#include "JovExEncode/encoderun/EncodeAudioOnly.h"

#include "JovExEncode/audiopath/CSectionAudio.h"
#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "JovExEncode/dummysource/CDummyMuteReader.h"
#include "JovExEncode/encoderun/RunSteps.h"

namespace {

// Sample counts of one chunk before and after conversion; both cover the same stretch of output
// time.
struct Chunks {
  INT source;
  INT destination;
};

// EncodeAudioSection: the section from the audio's read position to
// outSample in chunks, doneBefore of total ticks being done before it.
[[nodiscard]] HRESULT EncodeAudioSection(EncodeRunContext& run, CSectionAudio& audio, INT64 outSample, Chunks chunks,
                                         INT sourceRate, INT64 doneBefore, INT64 total, CRunProgress& progress) {
  ITeskEncOpeartor* encodeOperator = run.destination.encodeOperator.Get();
  INT64 sectionDone = 0;
  bool announced = false;
  while (audio.Position() < outSample) {
    run.stampActivity();
    if (run.Stopped()) return E_ABORT;
    if (!announced) run.post(WM_ENCODE_STATUS, EncodeStatus_Encoding, 0);
    announced = true;
    progress.Report(doneBefore + sectionDone, total);
    HRESULT hr = CheckSplitBySize(encodeOperator, run.destination.splitSizeMB, run.log);
    if (SUCCEEDED(hr)) hr = CheckSplitByDuration(encodeOperator, run.destination.splitDurationSec, run.log);
    if (FAILED(hr)) return hr;
    // The last chunk ends at the out sample, and so do the ones after it.
    if (audio.Position() + chunks.source >= outSample) {
      const auto count = static_cast<INT>(outSample - audio.Position());
      chunks = {count, static_cast<INT>(INT64{count} * chunks.destination / chunks.source)};
    }
    hr = audio.FeedAudio(chunks.source, chunks.destination);
    if (FAILED(hr)) return hr;
    sectionDone += INT64{chunks.source} * kEncodeTicksPerSecond / sourceRate;
  }
  const HRESULT flushed = audio.FlushAudio();
  return FAILED(flushed) ? flushed : S_OK;
}

}  // namespace

HRESULT EncodeAudioOnly(EncodeRunContext& run) {
  EncodeDestination& destination = run.destination;
  if (const HRESULT started = destination.encodeOperator->StartEncode(); FAILED(started)) {
    run.log.Error(L"m_pEncOperator->StartEncode() error");
    return started;
  }
  run.post(WM_ENCODE_STATUS, EncodeStatus_Encoding, 0);
  INT64 total = 0;
  for (const auto& source : run.sources) total += std::max<INT64>(source->out - source->in, 0);
  const INT speed = ReadPlaybackSpeed(run.preset, run.log);
  const PresetAudioSettings preset = ReadPresetAudio(run.preset, run.log);
  const RunAudio shared{destination.encodeOperator.Get(), destination.audio.Get(), destination.audioBuffers[0].Get(),
                        destination.audioBuffers[1].Get()};

  CSourceReaders readers;
  CRunProgress progress(run);
  INT64 done = 0;
  for (size_t i = 0; i < run.sources.size(); ++i) {
    _SOURCE_INFO& source = *run.sources[i];
    run.stampActivity();
    if (run.Stopped()) return E_ABORT;
    platform::ComPtr<IRovaFileReader> reader;
    HRESULT hr = readers.Open(run, source, &reader);
    if (FAILED(hr)) return hr;
    // A source without sound keeps its place in the output as silence.
    platform::ComPtr<IRovaFileReader> audioSource = reader;
    INT64 inSample = source.audioInSample, outSample = source.audioOutSample;
    if (!source.hasAudio) {
      hr = CreateDummyMuteReader(audioSource.ReleaseAndGetAddressOf(), nullptr, destination.audio.Get(),
                                 source.out - source.in);
      if (FAILED(hr)) return hr;
      inSample = 0;
      (void)audioSource->GetAudioLength(&outSample);  // the silence refuses only a null pointer
    }
    platform::ComPtr<IRovaAudioInfo> format;
    hr = audioSource->GetAudioInfo(format.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    const INT sourceRate = format->GetSamplesPerSec();
    const Chunks chunks{static_cast<INT>(INT64{sourceRate / 2} * speed / 100),
                        destination.audio->GetSamplesPerSec() / 2};
    CSectionAudio audio(run.log, shared, run.mediaLogger);
    hr = audio.Prepare(audioSource.Get(), source.hasAudio ? source.channelMap.get() : nullptr, preset, inSample,
                       outSample, sourceRate, destination.audio->GetSamplesPerSec());
    if (FAILED(hr)) return hr;
    run.log.Info(L"encode start - file : %d (IN : %I64d sample, OUT : %I64d sample)", static_cast<INT>(i), inSample,
                 outSample);
    hr = EncodeAudioSection(run, audio, outSample, chunks, sourceRate, done, total, progress);
    if (FAILED(hr)) return hr;
    done += (outSample - inSample) * kEncodeTicksPerSecond / sourceRate;
  }
  return S_OK;
}
