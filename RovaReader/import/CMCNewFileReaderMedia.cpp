// The delivery half of the import-API reader: pictures by presented frame,
// by key frame and by time into the caller's frame, stamped with the file's
// time code, and the audio of every stream laid side by side.

#include <algorithm>
#include <cstring>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaReader/audiodecoders/AudioInterleave.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/import/CMCNewFileReaderBase.h"
#include "RovaReader/import/ImportTimecode.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

using platform::codecsdk::ImportDecodeRequest;
using platform::codecsdk::ImportFrameInfo;
using platform::codecsdk::ImportSeekRecord;

namespace {

// Stream times count 27 MHz ticks, so one picture at 25 frames per second lasts 1080000.
constexpr INT64 kTicksPerSecond = 27000000;

}  // namespace

// DeliverPicture finds the storage and calls back with the planes and an optional loan; the hook,
// which knows how to position the stream, fills them. The hook's HRESULT is kept outside the
// callback because the callback can answer no more than 0 or 1. Callers hold lock_ and have
// checked videoInfo_, which is used here unchecked.
HRESULT CMCNewFileReaderBase::DeliverVideo(IRovaVideoFrame* destination, UINT fourCC, INT64 timecodeFrame,
                                           const std::function<HRESULT(const PictureDestination&)>& hook) {
  if (!destination) return E_POINTER;
  const INT kind = destination->GetMemoryKind();
  if (kind != RovaVideoMemoryKind_System && kind != RovaVideoMemoryKind_D3D11Texture) return E_NOTIMPL;
  if (fourCC == 0) fourCC = videoInfo_->GetFourCC();
  // Without storage (allocation or mapping failed) the hook is not called
  // and that failure is the result.
  bool hookRan = false;
  HRESULT hookResult = E_FAIL;
  const HRESULT delivered = DeliverPicture(videoInfo_.Get(), fourCC, destination,
                                           [&](FrameDescriptor& planes, platform::codecsdk::McPictureLoan* loan) {
                                             hookRan = true;
                                             hookResult = hook({planes, loan});
                                             // S_FALSE, a black picture past the end, counts as
                                             // success here and reaches the caller through
                                             // hookResult.
                                             return FAILED(hookResult) ? 1u : 0u;
                                           });
  if (!hookRan) return FAILED(delivered) ? delivered : E_FAIL;
  // The hook's own code goes first, since a failure reported by DeliverPicture may merely echo the
  // 1 returned above.
  if (FAILED(hookResult)) return hookResult;
  if (FAILED(delivered)) return delivered;
  // The stamp is the file's start time code advanced by a stream frame number, not a presented
  // one. Without a start time code the frame's own is left alone.
  if (startTimecode_) {
    const RovaTimeCode stamped = AddFramesToTimecode(*startTimecode_, timecodeFrame);
    // A frame refuses only a null time code.
    (void)destination->SetTimeCode(&stamped);
  }
  return hookResult;
}

HRESULT CMCNewFileReaderBase::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                             UINT flags) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!videoInfo_) return E_FAIL;
    const INT total = PresentedFrameCount();
    RovaExactFrameRate exact{};
    // Callers count presented frames while the hooks count stream frames; without an exact rate
    // the two numbers are the same. The mapping runs before the range check, so both numbers are
    // checked below.
    const INT stream = ExactRate(exact) ? StreamFrameOfPresented(frame, NominalRate(), exact) : frame;
    // The count is of presented frames; the stream's own frames are counted
    // at its own rate.
    if (frame < 0 || frame >= total || stream < 0 || stream >= totalFrames_) {
      log_.Warn(L"%d(%d) frame is out of duration. total duration is %d", stream, frame, total);
      return E_FAIL;
    }
    return DeliverVideo(destination, fourCC, stream,
                        [&](const PictureDestination& to) { return ReadVideoFrame(stream, to, flags); });
  });
}

HRESULT CMCNewFileReaderBase::GetVideoBufferEx(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                               UINT flags) noexcept {
  return GetVideoBufferByFrame(frame, fourCC, destination, flags, nullptr, nullptr);
}

// Same path as GetVideoBuffer, but the variant picks a key picture for the requested frame and
// reports which one it was.
HRESULT CMCNewFileReaderBase::GetVideoBufferByFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                                                    INT* deliveredFrame, INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!videoInfo_) return E_FAIL;
    const INT total = PresentedFrameCount();
    RovaExactFrameRate exact{};
    const bool hasExact = ExactRate(exact);
    const INT stream = hasExact ? StreamFrameOfPresented(frame, NominalRate(), exact) : frame;
    // The count is of presented frames; the stream's own frames are counted
    // at its own rate.
    if (frame < 0 || frame >= total || stream < 0 || stream >= totalFrames_) {
      log_.Warn(L"%d(%d) frame is out of duration. total duration is %d", stream, frame, total);
      return E_FAIL;
    }
    INT keyFrame = -1;
    const HRESULT hr = DeliverVideo(destination, fourCC, stream, [&](const PictureDestination& to) {
      return ReadVideoKeyFrame(stream, to, flags, &keyFrame, deliveredTime);
    });
    // keyFrame stays -1 when the hook fails or paints a placeholder, and -1 is passed on unmapped.
    // Otherwise the stream number is turned back into a presented one.
    if (deliveredFrame) {
      *deliveredFrame = hasExact && keyFrame >= 0 ? PresentedFrameOfStream(keyFrame, NominalRate(), exact) : keyFrame;
    }
    return hr;
  });
}

HRESULT CMCNewFileReaderBase::GetVideoBufferByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                                                   INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!videoInfo_) return E_FAIL;
    // time counts from the start of the video, so zero is valid and duration_ itself is already
    // outside.
    if (time < 0 || time >= duration_) {
      log_.Warn(L"timestamp %I64d is out of duration. total duration is %I64dd", time, duration_);
      return E_FAIL;
    }
    const UINT64 rate = NominalRate();
    // The rate is packed with its numerator in the low 32 bits and its denominator in the high 32,
    // so 30000/1001 keeps 1001 on top.
    const auto numerator = static_cast<INT64>(rate & 0xFFFFFFFFu);
    const auto denominator = static_cast<INT64>(rate >> 32);
    // Rounds to the nearest frame for the time code. At 25/1, tick 1080000 gives (27000000 +
    // 13500000) / 27000000 = 1, and tick 539999 still gives 0. A zero denominator falls back to
    // frame 0.
    const INT64 frames =
        denominator ? (time * numerator + denominator * kTicksPerSecond / 2) / denominator / kTicksPerSecond : 0;
    return DeliverVideo(destination, fourCC, frames, [&](const PictureDestination& to) {
      return ReadVideoFrameAtTime(time + startTime_, to, flags, deliveredTime);
    });
  });
}

// Each stream is decoded into its own slice of the combined sample frame, side by side. The
// sound's lock suffices, so a picture decode under lock_ can run meanwhile. S_FALSE tells the
// caller that fewer than count sample frames were delivered.
HRESULT CMCNewFileReaderBase::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&soundLock_);
    if (!audioInfo_) return S_FALSE;
    if (!buffer || count < 0) return E_INVALIDARG;
    const INT blockAlign = audioInfo_->GetBlockAlign();
    // Clearing the whole buffer first is what turns gaps, failed streams and the tail past the end
    // into silence; ReadAudioStream relies on it.
    std::memset(buffer, 0, static_cast<std::size_t>(count) * static_cast<std::size_t>(blockAlign));
    if (delivered) *delivered = 0;
    if (audioStreams_.empty() || position >= audioLength_) return S_FALSE;
    // The decoders run on past the sound's length (a codec's last frame is
    // padded); only what lies inside it is delivered.
    const auto within = static_cast<INT>(std::min<INT64>(count, audioLength_ - position));
    // The longest stream decides the delivered count, and shorter ones stay silent to that point.
    INT most = 0;
    INT offset = 0;
    for (const auto& stream : audioStreams_) {
      INT got = 0;
      // A stream that cannot be read delivers what it got, and silence after.
      (void)ReadAudioStream(position, buffer + offset, within, *stream, &got);
      most = std::max(most, got);
      // Slices follow the order of the streams: with block alignments 4 and 2 the sample frame is
      // 6 bytes and the slices begin at bytes 0 and 4.
      offset += stream->audioInfo->GetBlockAlign();
    }
    if (delivered) *delivered = most;
    ApplyChannelMap(channelMap_.Get(), buffer, most, log_);
    return most < count ? S_FALSE : S_OK;
  });
}

// Continues decoding when the position follows the last read and seeks otherwise. The caller holds
// soundLock_, which also guards the shared scratch buffer and nextSample.
HRESULT CMCNewFileReaderBase::ReadAudioStream(INT64 position, BYTE* destination, INT count, AudioStream& stream,
                                              INT* delivered) {
  const INT streamAlign = stream.audioInfo->GetBlockAlign();
  // A stream that fills the whole sample frame is decoded straight into the
  // caller's buffer, which is silent already.
  const bool whole = streamAlign == audioInfo_->GetBlockAlign();
  BYTE* scratch = destination;
  if (!whole) {
    const std::size_t bytes = static_cast<std::size_t>(count) * static_cast<std::size_t>(streamAlign);
    if (FAILED(audioScratch_->SetLength(static_cast<INT>(bytes)))) return E_OUTOFMEMORY;
    scratch = audioScratch_->GetPointer();
    // The scratch buffer is reused between streams and reads, so old sound would otherwise show up
    // in the silent lead.
    std::memset(scratch, 0, bytes);
  }

  const StreamReadPlan plan = PlanStreamRead(position, static_cast<UINT>(count), stream.startOffset);
  // A plan of 100 silent and 380 decoder frames starts decoding 100 sample frames into the scratch
  // and leaves those before it at zero.
  const auto skip = static_cast<INT>(plan.silentFrames);
  const auto wanted = static_cast<INT>(plan.decoderFrames);
  const INT64 p = plan.streamPosition;
  // A stretch that is silent throughout counts as delivered and leaves the decoder and nextSample
  // alone, so a later read can still continue.
  if (wanted <= 0) {
    *delivered = count;
    return S_OK;
  }
  ImportDecodeRequest request{wanted, nullptr, scratch + static_cast<std::size_t>(skip) * streamAlign};
  ImportFrameInfo info;
  int result = 0;
  // nextSample is where the last decode ended; it starts at -1, which sends the first read through
  // a seek.
  if (stream.nextSample == p) {
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamGetNext()");
    result = stream.stream->GetNext(request, info);
  } else {
    ImportSeekRecord record;
    MakeAudioSeekPosition(record, p, stream);
    CSlowCallLogger timer(log_.Get(), L"mfimportStreamSeek()");
    result = stream.stream->Seek(record, &request, &info);
  }
  if (result != 0) {
    // After a failure the decoder's place is unknown, so the next read has to seek.
    stream.nextSample = -1;
    *delivered = wanted;
    return S_FALSE;
  }
  INT got = info.sampleFrames;
  // One short answer is topped up once: 600 of 1024 sample frames leads to a request for 424
  // placed right behind them. If that fails too, what was got still counts.
  if (got < wanted) {
    ImportDecodeRequest rest{wanted - got, nullptr, request.pcm + static_cast<std::size_t>(got) * streamAlign};
    ImportFrameInfo more;
    if (stream.stream->GetNext(rest, more) == 0) got += more.sampleFrames;
  }
  stream.nextSample = p + got;
  // The silent lead is copied along with the decoded sound, hence skip + got.
  if (!whole)
    CopyIntoInterleavedSlice(scratch, static_cast<UINT>(streamAlign), static_cast<UINT>(skip + got), destination,
                             static_cast<UINT>(audioInfo_->GetBlockAlign()));
  *delivered = skip + got;
  return S_OK;
}
