#include "RovaReader/mpeg2/Mpeg2AudioStream.h"

#include <algorithm>

#include "RovaReader/slowcall/CSlowCallLogger.h"

namespace {

constexpr INT64 kTicksPerSecond = 27'000'000;
// Decoding starts this many frames before a sought position: the first
// frame after a seek lacks the filter state and overlap of the one before,
// so its samples would differ from a read that ran on.
constexpr INT64 kPrerollFrames = 4096;

}  // namespace

INT Mpeg2AudioStream::ReadSample(McSampleRecord* record) {
  platform::codecsdk::Mpeg2Sample sample{};
  const HRESULT hr = parser ? parser->ReadSample(sample) : E_FAIL;
  if (hr == S_OK) {
    record->SetData(sample.data);
    record->SetSize(sample.size);
    record->SetTimeStamp(sample.presentationTime);
    return 0;
  }
  if (!endSent) {
    // The record stays empty: the stream has ended.
    endSent = true;
    return 0;
  }
  return 1;
}

HRESULT Mpeg2AudioStream::SeekAndRead(INT64 streamPosition, UINT frames, BYTE* destination, INT* got,
                                      const CRovaLog& log) {
  decoder->Flush();
  endSent = false;
  // The middle of the wanted frame rather than its start: at 48 kHz a
  // frame lasts 562.5 ticks, and a start truncated to whole ticks would
  // fall into the frame before.
  const INT64 target = startTime + (2 * streamPosition + 1) * kTicksPerSecond / (2 * INT64{samplesPerSec});
  const INT64 lead = std::max<INT64>(streamPosition - kPrerollFrames, 0) * kTicksPerSecond / samplesPerSec;
  INT64 reference = -1;
  HRESULT hr = E_FAIL;
  {
    CSlowCallLogger timer(log.Get(), L"mp2DemuxSeekTime(AUDIO)");
    hr = parser->Seek(startTime + lead, false, &reference);
  }
  if (FAILED(hr) || reference < 0) {
    log.Warn(L"mp2DemuxSeekTime(AUDIO) failed. target PTS : %I64d", target);
    return E_FAIL;
  }
  const INT64 budget = samplesPerSec + samplesPerSec * std::max<INT64>(target - reference, 0) / kTicksPerSecond;
  CSlowCallLogger timer(log.Get(), L"m_pAudioDecoder->GetTargetAudioFrame()");
  return decoder->GetTargetAudioFrame(target, budget, destination, static_cast<INT>(frames), got);
}
