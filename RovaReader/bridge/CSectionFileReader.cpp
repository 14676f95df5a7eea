/*
 * Shifts frame numbers and sample positions by offsets fixed at creation, then hands the call to
 * the source reader. CreateInstance runs SetWindow, which settles the video window first and then
 * the audio window from the same offset and requested duration; no later call changes either.
 * GetVideoBuffer and GetAudioBuffer test the position against the stored lengths before they add
 * the offset. A source without audio still makes a usable reader, whose audio length, offset and
 * buffer calls fail.
 */
#include "RovaReader/bridge/CSectionFileReader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

namespace {

constexpr INT64 kTicksPerSecond = 27000000;

// The sample frame at which a video frame starts: the frame's time in whole
// 27 MHz ticks, then the whole sample frames before it. Wide enough for any
// 32-bit frame, rate and sample rate; saturates at the 64-bit range.
INT64 SampleFrameOf(INT frame, INT rateNumerator, INT rateDenominator, INT samplesPerSec) {
  // At 30000/1001, frame 30 starts at 30 * 1001 * 27000000 / 30000 = 27027000 ticks, which at
  // 48000 Hz is sample frame 48048. Frame 1 starts at 900900 ticks, or 1601.6 sample frames, cut
  // to 1601. The caller must pass a positive numerator, as it is a divisor.
  const __int128 ticks = __int128{frame} * rateDenominator * kTicksPerSecond / rateNumerator;
  const __int128 samples = ticks * samplesPerSec / kTicksPerSecond;
  return static_cast<INT64>(std::min<__int128>(samples, std::numeric_limits<INT64>::max()));
}

}  // namespace

HRESULT CSectionFileReader::CreateInstance(IRovaFileReader** out, INT offset, INT duration, IRovaFileReader* source,
                                           IRovaLogger* logger) {
  // SetWindow calls the source during creation, so a null one is turned away before the object is
  // made.
  if (!source) return E_POINTER;
  return platform::CreateComObject<CSectionFileReader>(
      out, [&](CSectionFileReader& reader) { return reader.SetWindow(offset, duration); }, source, logger);
}

CSectionFileReader::CSectionFileReader(IRovaFileReader* source, IRovaLogger* logger) : log_(logger), source_(source) {}

HRESULT CSectionFileReader::SetWindow(INT offset, INT duration) {
  // The section has user data of its own, which is why GetUserData does not forward to the source.
  HRESULT hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  log_.Info(L"create SectionFileReader. offset : %d, duration : %d", offset, duration);
  if (offset < 0 || duration < 0) {
    log_.Error(L"section offset and duration must not be negative");
    return E_INVALIDARG;
  }
  platform::ComPtr<IRovaVideoInfo> videoFormat;
  hr = source_->GetVideoInfo(videoFormat.ReleaseAndGetAddressOf());
  if (FAILED(hr) || !videoFormat) {
    log_.Error(L"no video info");
    return FAILED(hr) ? hr : E_FAIL;
  }
  INT totalFrames = 0;
  hr = source_->GetTotalFrames(&totalFrames);
  if (FAILED(hr)) return hr;
  // An empty source fails here for every offset, 0 included. Past this check at least one source
  // frame lies in reach.
  if (offset >= totalFrames) {
    log_.Error(L"offset frame is larger than  total frame(%d)", totalFrames);
    return E_INVALIDARG;
  }
  offsetFrame_ = offset;
  // With 100 source frames, offset 90 and duration 30 leave 10 frames. A duration of 0 is accepted
  // and gives a section without frames.
  durationFrames_ = std::min(totalFrames - offset, duration);
  log_.Info(L"calculated duration frame is %d", durationFrames_);
  // The audio window starts from the requested duration, not from durationFrames_, so it may be
  // longer than the video.
  return SetAudioWindow(videoFormat.Get(), offset, duration);
}

// The audio spans the requested duration, cut at the end of the source's
// audio.
HRESULT CSectionFileReader::SetAudioWindow(IRovaVideoInfo* videoFormat, INT offset, INT duration) {
  platform::ComPtr<IRovaAudioInfo> audioFormat;
  // Missing audio is no failure: both audio fields stay kNotSet, and the audio calls test for
  // that.
  if (FAILED(source_->GetAudioInfo(audioFormat.ReleaseAndGetAddressOf())) || !audioFormat) {
    log_.Info(L"no audio info");
    return S_OK;
  }
  const UINT64 frameRate = videoFormat->GetFrameRate();
  const INT numerator = RovaPairFirst(frameRate);
  const INT denominator = RovaPairSecond(frameRate);
  const INT samplesPerSec = audioFormat->GetSamplesPerSec();
  // SampleFrameOf divides by the numerator, and a negative factor could give an offset that reads
  // as kNotSet.
  if (numerator <= 0 || denominator <= 0 || samplesPerSec <= 0) {
    log_.Error(L"audio cannot be placed. frame rate : %d / %d, sample rate : %d", numerator, denominator,
               samplesPerSec);
    return E_FAIL;
  }
  INT64 sourceLength = 0;
  const HRESULT hr = source_->GetAudioLength(&sourceLength);
  if (FAILED(hr)) return hr;
  audioOffset_ = SampleFrameOf(offset, numerator, denominator, samplesPerSec);
  const INT64 wanted = SampleFrameOf(duration, numerator, denominator, samplesPerSec);
  // With 480000 sample frames in the source, an offset of 470000 and 48000 wanted, 10000 remain.
  // Audio that ends before the offset makes the difference negative; the outer max turns that into
  // 0, an empty window rather than kNotSet.
  audioDuration_ = std::max<INT64>(std::min(std::max<INT64>(sourceLength, 0) - audioOffset_, wanted), 0);
  log_.Info(L"calculated offset sample : %I64d, sample duration is %I64d", audioOffset_, audioDuration_);
  return S_OK;
}

HRESULT CSectionFileReader::QueryInterface(REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  // The section's own interfaces are looked up first; asked for IRovaFileReader, the source would
  // answer with its unwindowed self.
  if (FindInterface(iid)) return ComObject::QueryInterface(iid, out);
  return source_->QueryInterface(iid, out);
}

// Made by its factory, it has nothing to open.
HRESULT CSectionFileReader::Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept { return S_FALSE; }

HRESULT CSectionFileReader::Close() noexcept {
  userData_.Reset();
  return S_FALSE;
}

HRESULT CSectionFileReader::GetPath(const wchar_t** path) noexcept { return source_->GetPath(path); }

HRESULT CSectionFileReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  return source_->GetStreamFormat(format);
}

HRESULT CSectionFileReader::GetVideoInfo(IRovaVideoInfo** out) noexcept { return source_->GetVideoInfo(out); }

HRESULT CSectionFileReader::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  return source_->GetVideoStreamInfo(out);
}

HRESULT CSectionFileReader::GetTotalFrames(INT* frames) noexcept { return platform::WriteOut(frames, durationFrames_); }

HRESULT CSectionFileReader::GetAudioInfo(IRovaAudioInfo** out) noexcept { return source_->GetAudioInfo(out); }

HRESULT CSectionFileReader::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  return source_->GetAudioStreamInfo(out);
}

HRESULT CSectionFileReader::GetAudioLength(INT64* sampleFrames) noexcept {
  if (!sampleFrames) return E_POINTER;
  // A length of 0 is a valid answer, for audio that ends before the section; only the marker means
  // there is none.
  if (audioDuration_ == kNotSet) return E_FAIL;
  *sampleFrames = audioDuration_;
  return S_OK;
}

HRESULT CSectionFileReader::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept
    try {
  // A negative frame would reach source frames before the section.
  if (frame < 0) return E_INVALIDARG;
  // The destination stays untouched here, and S_FALSE passes a SUCCEEDED test, so a caller has to
  // look for it to notice the end.
  if (frame >= durationFrames_) {
    log_.Warn(L"%d frame is out of duration. total duration is %d", frame, durationFrames_);
    return S_FALSE;
  }
  // The sum cannot overflow: frame is below durationFrames_, and offsetFrame_ + durationFrames_ is
  // at most the source's frame count.
  return source_->GetVideoBuffer(frame + offsetFrame_, fourCC, destination, flags);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CSectionFileReader::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered,
                                           INT option) noexcept {
  if (audioOffset_ == kNotSet) return E_FAIL;
  if (position < 0 || count < 0) return E_INVALIDARG;
  if (!buffer && count > 0) return E_POINTER;
  platform::ComPtr<IRovaAudioInfo> format;
  const HRESULT hr = GetAudioInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (!format) return E_FAIL;
  // Multiplied in 64 bits so that a large count does not overflow; a negative block align counts
  // as 0 instead of becoming a huge size.
  const INT64 bytes = INT64{count} * std::max(format->GetBlockAlign(), 0);
  // The whole request is cleared first, so what lies past the section's end does not keep old
  // buffer contents. With audioDuration_ 1000, position 900 and count 256, the source is asked for
  // 100 sample frames and the other 156 are left as zeros.
  if (bytes > 0) std::memset(buffer, 0, static_cast<std::size_t>(bytes));
  if (delivered) *delivered = 0;
  const INT64 remaining = audioDuration_ - position;
  // A position exactly at the end still goes to the source, with a count of 0; only one beyond it
  // stops here.
  if (remaining < 0) return S_FALSE;
  return source_->GetAudioBuffer(position + audioOffset_, buffer, static_cast<INT>(std::min<INT64>(count, remaining)),
                                 delivered, option);
}

HRESULT CSectionFileReader::Activate(INT active) noexcept { return source_->Activate(active); }

HRESULT CSectionFileReader::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  if (!userData_) return E_FAIL;
  userData_.CopyTo(out);
  return S_OK;
}

INT CSectionFileReader::IsActive() noexcept {
  // A source without IRovaFileReader2 is reported as inactive.
  const auto state = platform::QueryAs<IRovaFileReader2>(source_.Get());
  return state ? state->IsActive() : 0;
}

HRESULT CSectionFileReader::GetOffsetFrame(INT* frame) noexcept { return platform::WriteOut(frame, offsetFrame_); }

HRESULT CSectionFileReader::GetSourceTotalFrames(INT* frames) noexcept { return source_->GetTotalFrames(frames); }

HRESULT CSectionFileReader::GetAudioOffset(INT64* sampleFrames) noexcept {
  if (!sampleFrames) return E_POINTER;
  if (audioOffset_ == kNotSet) return E_FAIL;
  *sampleFrames = audioOffset_;
  return S_OK;
}

HRESULT CSectionFileReader::GetSourceAudioLength(INT64* sampleFrames) noexcept {
  return source_->GetAudioLength(sampleFrames);
}
