#include "JovExEncode/encoderun/EncodeVideo.h"

#include <limits>
#include <optional>

#include "JovExEncode/audiopath/CSectionAudio.h"
#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "JovExEncode/dummysource/CDummyMuteReader.h"
#include "JovExEncode/encoderun/CEncodeFrameQueue.h"
#include "JovExEncode/encoderun/COutputTimeline.h"
#include "JovExEncode/encoderun/CSectionVideo.h"
#include "JovExEncode/encoderun/RunSteps.h"
#include "JovExEncode/encodesource/SourceRange.h"
#include "JovExEncode/videopipeline/CFramePipeline.h"
#include "TeskEncodeResult.h"

namespace {

// One source section of the run: its readers, its picture and sound paths
// and the queue thread that finishes its frames.
class CVideoSection {
 public:
  CVideoSection(EncodeRunContext& run, INT speed, IRovaSampleCalc* destinationSamples)
      : run_(run),
        speed_(speed),
        destinationSamples_(destinationSamples),
        pipeline_(run.log, run.mediaLogger, run.destination),
        queue_(run.log),
        video_(run, queue_),
        audio_(run.log,
               {run.destination.encodeOperator.Get(), run.destination.audio.Get(),
                run.destination.audioBuffers[0].Get(), run.destination.audioBuffers[1].Get()},
               run.mediaLogger) {}

  HRESULT Prepare(INT index, _SOURCE_INFO& source, IRovaFileReader* reader, const PresetAudioSettings& preset);
  // Frames done before this section and in the whole run, for the progress.
  HRESULT EncodeSourceSection(const _SOURCE_INFO& source, INT64 framesBefore, INT64 totalFrames, CRunProgress& progress,
                              COutputTimeline& timeline);
  // Ends the queue thread once every queued frame is encoded: the pipeline's
  // failure, if any.
  HRESULT Finish();

 private:
  HRESULT FeedFrames(INT frames);

  EncodeRunContext& run_;
  const INT speed_;
  IRovaSampleCalc* const destinationSamples_;
  // Declared before queue_ and so destroyed after it: the queue's destructor stops its thread,
  // which calls into this pipeline until it ends.
  CFramePipeline pipeline_;
  CEncodeFrameQueue queue_;
  CSectionVideo video_;
  CSectionAudio audio_;
  CFrameSamples samples_;
  // Set in Prepare when both the output and the section have sound. While it is false, samples_
  // and audio_ are unprepared and must not be used.
  bool hasAudio_ = false;
};

HRESULT CVideoSection::Prepare(INT index, _SOURCE_INFO& source, IRovaFileReader* reader,
                               const PresetAudioSettings& preset) {
  EncodeDestination& destination = run_.destination;
  platform::ComPtr<IRovaVideoInfo> readerVideo;
  platform::ComPtr<IRovaAudioInfo> readerAudio;
  const bool video = SUCCEEDED(reader->GetVideoInfo(readerVideo.ReleaseAndGetAddressOf())) && readerVideo;
  const bool audio = SUCCEEDED(reader->GetAudioInfo(readerAudio.ReleaseAndGetAddressOf())) && readerAudio;
  const INT64 duration = source.out - source.in;
  platform::ComPtr<IRovaFileReader> videoSource(reader), audioSource(reader);
  HRESULT hr = S_OK;
  if (!video) {
    run_.log.Info(L"no video, audio only file");
    hr = CreateDummyMuteReader(videoSource.ReleaseAndGetAddressOf(), destination.video.Get(), destination.audio.Get(),
                               duration);
  } else if (!audio) {
    run_.log.Info(L"no audio, video only file");
    audioSource = nullptr;
    if (destination.audio) {
      hr = CreateDummyMuteReader(audioSource.ReleaseAndGetAddressOf(), nullptr, destination.audio.Get(), duration);
      // The silence covers the section from its start.
      if (SUCCEEDED(hr)) {
        source.audioInSample = 0;
        (void)audioSource->GetAudioLength(&source.audioOutSample);  // the silence refuses only a null pointer
      }
    }
  }
  if (FAILED(hr)) return hr;

  platform::ComPtr<IRovaVideoInfo> format;
  hr = videoSource->GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (SUCCEEDED(hr)) hr = video_.Prepare(videoSource.Get(), format.Get());
  if (FAILED(hr)) return hr;

  hasAudio_ = destination.audio && audioSource;
  if (hasAudio_) {
    platform::ComPtr<IRovaAudioInfo> sourceAudio;
    hr = audioSource->GetAudioInfo(sourceAudio.ReleaseAndGetAddressOf());
    const INT sourceRate = SUCCEEDED(hr) ? sourceAudio->GetSamplesPerSec() : 0;
    const UINT64 frameRate = video_.Converts() ? destination.video->GetFrameRate() : format->GetFrameRate();
    if (SUCCEEDED(hr)) hr = samples_.Prepare(sourceRate, frameRate, speed_, destinationSamples_, run_.mediaLogger);
    // At speed s each second of output holds s/100 seconds of the source:
    // the fades are placed in source samples, the converter aims at the
    // rate that makes the destination's once sped up.
    if (SUCCEEDED(hr))
      hr = audio_.Prepare(audioSource.Get(), audio ? source.channelMap.get() : nullptr, preset, source.audioInSample,
                          source.audioOutSample, INT64{sourceRate} * speed_ / 100,
                          static_cast<INT>(INT64{destination.audio->GetSamplesPerSec()} * 100 / speed_));
    if (FAILED(hr)) return hr;
  }
  run_.log.Info(L"encode start - file : %d (IN : %d frame, OUT : %d frame)", index, source.inFrame, source.outFrame);

  hr = pipeline_.Prepare(format.Get(), source);
  if (SUCCEEDED(hr))
    hr = queue_.CreateEncodeQueueThread(format.Get(), run_.mediaLogger,
                                        [this](IRovaVideoFrame* frame) { return pipeline_.ProcessQueuedFrame(frame); });
  if (FAILED(hr)) run_.log.Error(L"CreateEncodeQueueThread() error");
  return hr;
}

HRESULT CVideoSection::FeedFrames(INT frames) {
  if (!hasAudio_) return S_OK;
  for (INT i = 0; i < frames; ++i) {
    const auto [count, destinationCount] = samples_.Next();
    if (const HRESULT hr = audio_.FeedAudio(count, destinationCount); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CVideoSection::EncodeSourceSection(const _SOURCE_INFO& source, INT64 framesBefore, INT64 totalFrames,
                                           CRunProgress& progress, COutputTimeline& timeline) {
  const INT64 first = INT64{source.inFrame} * 100;
  const INT64 end = INT64{source.outFrame} * 100;
  const INT64 reads = end > first ? (end - first + speed_ - 1) / speed_ : 0;
  video_.LimitConvertedPictures(timeline.SectionPictures(video_.SourceRate(), reads));
  INT64 pictures = 0;
  ITeskEncOpeartor* encodeOperator = run_.destination.encodeOperator.Get();
  bool announced = false;
  for (INT64 position = first; position < end; position += speed_) {
    run_.stampActivity();
    if (run_.Stopped()) return E_ABORT;
    if (!announced) run_.post(WM_ENCODE_STATUS, EncodeStatus_Encoding, 0);
    announced = true;
    progress.Report(framesBefore + (position - first) / 100, totalFrames);
    HRESULT hr = CheckSplitBySize(encodeOperator, run_.destination.splitSizeMB, run_.log);
    if (SUCCEEDED(hr)) hr = CheckSplitByDuration(encodeOperator, run_.destination.splitDurationSec, run_.log);
    INT delivered = 0;
    if (SUCCEEDED(hr)) hr = video_.Read(static_cast<INT>(position), speed_, &delivered);
    if (SUCCEEDED(hr)) hr = FeedFrames(delivered);
    if (FAILED(hr)) return hr;
    pictures += delivered;
  }
  INT delivered = 0;
  HRESULT hr = video_.Flush(&delivered);
  if (SUCCEEDED(hr)) hr = FeedFrames(delivered);
  timeline.Advance(video_.SourceRate(), reads, pictures + delivered);
  if (SUCCEEDED(hr) && hasAudio_) hr = audio_.FlushAudio();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT CVideoSection::Finish() {
  run_.stampActivity();
  queue_.StopEncodeQueueThread();
  run_.stampActivity();
  return queue_.Error();
}

// Sources without video take their frame range from the output's rate.
void PlaceSourcesWithoutVideo(EncodeRunContext& run) {
  // No file supplies a frame count for these sources, so the largest INT is passed as the total.
  for (const auto& source : run.sources)
    if (!source->hasVideo)
      SetSourceFrameRange(*source, run.destination.video.Get(), std::numeric_limits<INT>::max(), run.log.Get());
}

}  // namespace

HRESULT EncodeVideo(EncodeRunContext& run) {
  EncodeDestination& destination = run.destination;
  if (const HRESULT started = destination.encodeOperator->StartEncode(); FAILED(started)) {
    run.log.Error(L"m_pEncOperator->StartEncode() error");
    return started;
  }
  run.post(WM_ENCODE_STATUS, EncodeStatus_Encoding, 0);
  platform::ComPtr<IRovaSampleCalc> destinationSamples;
  if (destination.audio &&
      FAILED(CreateRovaSampleCalc(destinationSamples.ReleaseAndGetAddressOf(), destination.audio->GetSamplesPerSec(),
                                  destination.video->GetFrameRate(), run.mediaLogger)))
    return TESK_E_AUDIO_SAMPLE_CALC;

  PlaceSourcesWithoutVideo(run);
  INT64 totalFrames = 0;
  for (const auto& source : run.sources) totalFrames += std::max(source->outFrame - source->inFrame, 0);
  const INT speed = ReadPlaybackSpeed(run.preset, run.log);
  const PresetAudioSettings preset = ReadPresetAudio(run.preset, run.log);

  CSourceReaders readers;
  CRunProgress progress(run);
  COutputTimeline timeline(destination.video->GetFrameRate());
  INT64 framesBefore = 0;
  for (size_t i = 0; i < run.sources.size(); ++i) {
    _SOURCE_INFO& source = *run.sources[i];
    run.stampActivity();
    if (run.Stopped()) return E_ABORT;
    platform::ComPtr<IRovaFileReader> reader;
    HRESULT hr = readers.Open(run, source, &reader);
    if (FAILED(hr)) return hr;

    CVideoSection section(run, speed, destinationSamples.Get());
    hr = section.Prepare(static_cast<INT>(i), source, reader.Get(), preset);
    if (SUCCEEDED(hr)) hr = section.EncodeSourceSection(source, framesBefore, totalFrames, progress, timeline);
    const HRESULT finished = section.Finish();
    if (SUCCEEDED(hr)) hr = finished;
    if (FAILED(hr)) return hr;
    framesBefore += std::max(source.outFrame - source.inFrame, 0);
  }
  return S_OK;
}
