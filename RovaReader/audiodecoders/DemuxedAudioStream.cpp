/*
 * Serves a read on the video's timeline from one stream's decoder. The plan splits the request
 * into leading silence and decoder frames, and nextPosition, kept between calls, decides whether
 * to decode on or seek first.
 */
#include "RovaReader/audiodecoders/DemuxedAudioStream.h"

#include <algorithm>
#include <cstring>

#include "RovaReader/audiodecoders/AudioInterleave.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"

UINT DemuxedAudioStream::Read(INT64 position, UINT count, BYTE* scratch, UINT* reported, const CRovaLog& log) {
  std::memset(scratch, 0, std::size_t{count} * static_cast<std::size_t>(blockAlign));
  const StreamReadPlan plan = PlanStreamRead(position, count, startOffset);
  *reported = plan.reportedFrames;
  // The scratch is already silent, and the decoder is not touched, so nextPosition still holds.
  if (plan.decoderFrames == 0) return count;

  BYTE* destination = scratch + std::size_t{plan.silentFrames} * static_cast<std::size_t>(blockAlign);
  INT got = 0;
  HRESULT hr = S_OK;
  if (nextPosition != plan.streamPosition) {
    hr = SeekAndRead(plan.streamPosition, plan.decoderFrames, destination, &got, log);
  } else {
    CSlowCallLogger timer(log.Get(), L"m_pAudioDecoder->GetNextAudioSample()");
    hr = decoder->GetNextAudioSample(destination, static_cast<INT>(plan.decoderFrames), &got);
  }
  // With 100 silent frames and 300 decoded, written is 400 but nextPosition moves on by 300 only.
  const UINT written = plan.silentFrames + (SUCCEEDED(hr) ? static_cast<UINT>(std::max(got, 0)) : 0);
  // A failed read leaves the decoder somewhere unknown: the next one seeks.
  nextPosition = FAILED(hr) ? -1 : plan.streamPosition + (written - plan.silentFrames);
  return written;
}
