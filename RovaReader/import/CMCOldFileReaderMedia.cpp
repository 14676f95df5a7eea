// The delivery half of the older MPEG-input reader: pictures by stream
// frame index into the caller's frame, stamped with the file's time code,
// and the single audio stream straight into the caller's buffer.

#include <algorithm>
#include <cstring>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaReader/audiodecoders/AudioInterleave.h"
#include "RovaReader/delivery/PictureDelivery.h"
#include "RovaReader/import/CMCOldFileReader.h"
#include "RovaReader/import/ImportTimecode.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "platform/com/Boundary.h"

namespace codecsdk = platform::codecsdk;

namespace {

// A failed picture request this close to the end is answered with black.
constexpr INT kEndOfStreamFrames = 15;

}  // namespace

// False without a stream record, so only the record made by CreateDummyVideoInfo turns reads into
// black pictures.
bool CMCOldFileReader::IsPlaceholderVideo() {
  return videoStreamInfo_ && videoStreamInfo_->GetFormatCode() == RovaVideo_None;
}

// Needs the filler that OpenLocked creates; after a close there is none and this fails.
HRESULT CMCOldFileReader::PaintBlack(const codecsdk::McFrameDescriptor& destination) {
  if (!filler_) return E_FAIL;
  return filler_->FillRaw(destination.fourCC, destination.plane[0], static_cast<INT>(destination.width),
                          destination.stride[0], static_cast<INT>(destination.height), nullptr);
}

// Turns the presented frame number into a stream index, has DeliverPicture supply the planes and
// lets ReadVideoFrame fill them. S_FALSE means that the frame was painted black near the end of
// the stream, so it is still a usable frame. A fourCC of 0 asks for the format in videoInfo_.
HRESULT CMCOldFileReader::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                         UINT /*flags*/) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!destination) return E_POINTER;
    if (!videoInfo_ || !instance_) return E_FAIL;
    INT total = 0;
    GetTotalFrames(&total);
    RovaExactFrameRate exact{};
    const auto exactInfo = platform::QueryAs<IRovaVideoInfo3>(videoInfo_.Get());
    const bool hasExact =
        exactInfo && SUCCEEDED(exactInfo->GetExactFrameRate(&exact)) && exact.numerator != 0 && exact.denominator != 0;
    // Callers count in frames of the nominal rate. With a nominal rate of 30 and a measured rate
    // of 15, presented frame 100 lies at stream picture 50. Without a measured rate both numbers
    // are the same.
    const INT counted = hasExact ? StreamFrameOfPresented(frame, videoInfo_->GetFrameRate(), exact) : frame;
    if (frame < 0 || frame >= total || counted < 0) {
      log_.Warn(L"%d frame is out of duration. total duration is %d", counted, total);
      return E_FAIL;
    }
    // The stream's rate is measured between its first and last pictures, so
    // the last presented frames may count past the last picture: they show it.
    const INT s = std::min(counted, std::max(codecsdk::mpegInInfo(instance_.get())->totalFrames - 1, 0));
    const INT kind = destination->GetMemoryKind();
    if (kind != RovaVideoMemoryKind_System && kind != RovaVideoMemoryKind_D3D11Texture) return E_NOTIMPL;
    if (fourCC == 0) fourCC = videoInfo_->GetFourCC();
    // Tells whether DeliverPicture got as far as the callback. If it didn't, read holds no result
    // of a decode, and even a delivery that reports success becomes E_FAIL.
    bool copied = false;
    HRESULT read = E_FAIL;
    const HRESULT delivered =
        DeliverPicture(videoInfo_.Get(), fourCC, destination, [&](codecsdk::McFrameDescriptor& planes) {
          copied = true;
          read = ReadVideoFrame(s, planes);
          return FAILED(read) ? 1u : 0u;
        });
    if (!copied) return FAILED(delivered) ? delivered : E_FAIL;
    // The callback can hand DeliverPicture no more than 0 or 1, so the real error code of the read
    // is kept aside and goes first.
    if (FAILED(read)) return read;
    if (FAILED(delivered)) return delivered;
    // The stamp follows the stream index, not the presented number, so two presented frames that
    // show the same picture carry the same time code.
    if (startTimecode_) {
      const RovaTimeCode stamped = AddFramesToTimecode(*startTimecode_, s);
      // A frame refuses only a null time code.
      (void)destination->SetTimeCode(&stamped);
    }
    return read;
  });
}

HRESULT CMCOldFileReader::ReadVideoFrame(INT s, const codecsdk::McFrameDescriptor& destination) {
  if (IsPlaceholderVideo()) return PaintBlack(destination);
  // The SDK is told through its record where to put the picture, so this has to be set before the
  // fetch or seek below, and anew for each destination.
  codecsdk::mpegInInfo(instance_.get())->frameDescription = &destination;
  INT total = 0;
  GetTotalFrames(&total);
  const INT remaining = total - s;
  // Black near the end is a success, S_FALSE. nextFrame_ stays at -1 on this path, so the request
  // after it seeks.
  const auto endOfStream = [&](int code) {
    log_.Warn(L"mpegInSeekFrame(%d) failed : %d (EOS detected or almost EOS). fill black", s, code);
    const HRESULT painted = PaintBlack(destination);
    return FAILED(painted) ? painted : S_FALSE;
  };
  // Unknown until the request has succeeded, whichever way it ends.
  const INT next = nextFrame_;
  nextFrame_ = -1;
  int result = codecsdk::kMpegInOk;
  if (next == s) {
    {
      CSlowCallLogger timer(log_.Get(), L"mpegInGetNextFrame()");
      result = codecsdk::mpegInGetNextFrame(instance_.get());
    }
    if (result != codecsdk::kMpegInOk) {
      if (result == codecsdk::kMpegInEndOfStream || remaining < kEndOfStreamFrames) return endOfStream(result);
      // Away from the end, a failed fetch gets one more chance through a seek to the same picture.
      // If that fails too, the read fails whatever the code.
      log_.Warn(L"mpegInGetNextFrame(%d) failed. retry mpegInSeekFrame()", s);
      if (codecsdk::mpegInSeekFrame(instance_.get(), s) != codecsdk::kMpegInOk) {
        log_.Error(L"mpegInSeekFrame(%d) failed.", s);
        return E_FAIL;
      }
    }
  } else {
    {
      CSlowCallLogger timer(log_.Get(), L"mpegInSeekFrame()");
      result = codecsdk::mpegInSeekFrame(instance_.get(), s);
    }
    if (result != codecsdk::kMpegInOk) {
      if (result != codecsdk::kMpegInEndOfStream && remaining >= kEndOfStreamFrames) {
        log_.Error(L"mpegInSeekFrame(%d) failed : %d.", s, result);
        return E_FAIL;
      }
      return endOfStream(result);
    }
  }
  // After picture 41 this holds 42: a request for 42 is fetched on, while 41 again or 43 is
  // sought.
  nextFrame_ = s + 1;
  return S_OK;
}

// Positions count from the first picture; PlanStreamRead turns them into stream positions with
// audioStartOffset_. A read at or past the end gives S_FALSE with nothing delivered, while one
// that lies wholly in the silence before late sound is a full success without touching the SDK.
HRESULT CMCOldFileReader::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered,
                                         INT /*option*/) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!buffer || !delivered || count < 0) return E_INVALIDARG;
    *delivered = 0;
    if (!audioInfo_ || !instance_) return S_FALSE;
    const INT blockAlign = audioInfo_->GetBlockAlign();
    // Clearing the whole buffer first supplies the silence before late sound and covers the tail
    // that a short read leaves unfilled.
    std::memset(buffer, 0, static_cast<std::size_t>(count) * static_cast<std::size_t>(blockAlign));
    INT64 length = 0;
    GetAudioLength(&length);
    if (position >= length) return S_FALSE;

    // With an offset of -4800, a read of 6000 sample frames at position 0 has 4800 silent ones,
    // and the SDK is asked for 1200 from stream position 0.
    const StreamReadPlan plan = PlanStreamRead(position, static_cast<UINT>(count), audioStartOffset_);
    const auto skip = static_cast<INT>(plan.silentFrames);
    const auto wanted = static_cast<INT>(plan.decoderFrames);
    if (wanted == 0) {
      *delivered = count;
      return S_OK;
    }
    const INT64 p = plan.streamPosition;
    BYTE* into = buffer + static_cast<std::size_t>(skip) * static_cast<std::size_t>(blockAlign);
    std::int32_t got = 0;
    // Unknown until the read has succeeded, whichever way it ends.
    const INT64 next = nextSample_;
    nextSample_ = -1;
    if (next == p) {
      CSlowCallLogger timer(log_.Get(), L"mpegInGetNextSample()");
      got = codecsdk::mpegInGetNextSample(instance_.get(), into, static_cast<std::uint32_t>(wanted));
    } else {
      {
        CSlowCallLogger timer(log_.Get(), L"mpegInSeekSample64() jump to file first");
        // This first jump to position 0 asks for no samples and its result isn't looked at; the
        // seek after it decides.
        codecsdk::mpegInSeekSample64(instance_.get(), nullptr, 0, 0);
      }
      CSlowCallLogger timer(log_.Get(), L"mpegInSeekSample64()");
      got = codecsdk::mpegInSeekSample64(instance_.get(), into, p, static_cast<std::uint32_t>(wanted));
    }
    if (got < 0) {
      *delivered = wanted;
      return S_FALSE;
    }
    // A short read is followed by one more for the rest: 1000 of 1024 leaves 24, placed right
    // behind the first 1000. If that fails, what came before is still delivered.
    if (got < wanted) {
      const std::int32_t more = codecsdk::mpegInGetNextSample(
          instance_.get(), into + static_cast<std::size_t>(got) * static_cast<std::size_t>(blockAlign),
          static_cast<std::uint32_t>(wanted - got));
      if (more >= 0) got += more;
    }
    *delivered = skip + got;
    // Counts what the SDK gave and not the silence in front, since the next read is compared by
    // stream position.
    nextSample_ = p + got;
    // Runs over the silent part as well as the decoded one. During the open's test read the map
    // doesn't exist yet.
    ApplyChannelMap(channelMap_.Get(), buffer, *delivered, log_);
    return S_OK;
  });
}
