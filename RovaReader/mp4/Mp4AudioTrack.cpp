#include "RovaReader/mp4/Mp4AudioTrack.h"

#include <algorithm>

#include "RovaReader/delivery/TickScale.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"

namespace {

constexpr double kTicksPerSecond = 27'000'000.0;
// Two AAC frames.
constexpr INT64 kPrerollFrames = 2048;

}  // namespace

INT Mp4AudioTrack::ReadSample(McSampleRecord* record) {
  platform::codecsdk::Mp4Sample sample{};
  const HRESULT hr = parser->ReadSample(sample);
  if (hr == S_OK) {
    record->SetData(sample.data);
    record->SetSize(sample.size);
    record->SetTimeStamp(sample.presentationTime);
    return 0;
  }
  if (hr == S_FALSE && !endSent) {
    endSent = true;
    return 0;
  }
  return 1;
}

HRESULT Mp4AudioTrack::SeekAndRead(INT64 streamPosition, UINT frames, BYTE* destination, INT* got,
                                   const CRovaLog& log) {
  decoder->Flush();
  // Decoding starts a little before the target: a transform codec's first
  // block after a seek lacks the overlap of the one before it. Near the
  // start the samples before it may be fewer (an encoder's priming samples
  // lie before time 0), so shorter lead-ins are tried before none.
  platform::codecsdk::Mp4SeekResult seek{};
  HRESULT hr = E_FAIL;
  double seconds = 0;
  for (const INT64 preroll : {kPrerollFrames, kPrerollFrames / 2, INT64{0}}) {
    seconds = static_cast<double>(startTime) / kTicksPerSecond +
              static_cast<double>(streamPosition - preroll) / static_cast<double>(samplesPerSec);
    CSlowCallLogger timer(log.Get(), L"mp4DemuxSeek(AUDIO)");
    hr = parser->Seek(seconds, seek);
    if (SUCCEEDED(hr)) break;
  }
  endSent = false;
  if (FAILED(hr)) {
    log.Warn(L"mp4DemuxSeek(AUDIO) failed(seek_PTS : %I64d, ref_PTS : %I64d). seek_start_time : %f", seek.targetTime,
             seek.referenceTime, seconds);
    return E_FAIL;
  }
  // The middle of the wanted frame rather than the start of the sample
  // that holds it: the decoder drops the frames before it, and a time that
  // rounds to the frame's very start could land one frame early.
  const INT64 target = startTime + ScaleTicks(2 * streamPosition + 1, 27'000'000, 2 * INT64{samplesPerSec});
  const INT64 behind = std::max<INT64>(target - seek.referenceTime, 0);
  const INT64 budget = samplesPerSec + ScaleTicks(behind, samplesPerSec, 27'000'000);
  CSlowCallLogger timer(log.Get(), L"m_pAudioDecoder->GetTargetAudioFrame()");
  return decoder->GetTargetAudioFrame(target, budget, destination, static_cast<INT>(frames), got);
}
