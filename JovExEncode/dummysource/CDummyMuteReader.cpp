/*
 * Answers reads with black frames and silent samples worked out from two format objects and a
 * duration. The constructor fixes the frame and sample totals, CreateDummyMuteReader then has
 * Initialize make the user data, and the getters and buffer reads work from that state without
 * changing it. A null format makes the format and buffer calls of its stream fail, while its
 * length reads as 0 with success.
 */
#include "JovExEncode/dummysource/CDummyMuteReader.h"

#include <cstring>

#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

namespace {

constexpr INT64 kTicksPerSecond = 27000000;

}  // namespace

CDummyMuteReader::CDummyMuteReader(IRovaVideoInfo* video, IRovaAudioInfo* audio, INT64 duration)
    : video_(video), audio_(audio) {
  if (video_) {
    // The filler's absence is no failure here: GetVideoBuffer answers for it.
    CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), nullptr);
    const UINT64 rate = video_->GetFrameRate();
    const INT64 numerator = RovaPairFirst(rate), denominator = RovaPairSecond(rate);
    // The rate's two parts must both be positive, which also rules out a division by zero;
    // otherwise the total stays 0. At 30000/1001 and 27,000,000 ticks the sum is 30000 ×
    // 27,000,000 / 1001 / 27,000,000, truncated to 29 frames.
    if (numerator > 0 && denominator > 0)
      totalFrames_ = static_cast<INT>(numerator * duration / denominator / kTicksPerSecond);
  }
  // 48000 samples per second over 13,500,000 ticks give 24000 sample frames.
  if (audio_) audioLength_ = INT64{audio_->GetSamplesPerSec()} * duration / kTicksPerSecond;
}

CDummyMuteReader::~CDummyMuteReader() { Close(); }

HRESULT CDummyMuteReader::Initialize() { return CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), nullptr); }

HRESULT CDummyMuteReader::Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept { return E_NOTIMPL; }

HRESULT CDummyMuteReader::Close() noexcept { return S_OK; }

HRESULT CDummyMuteReader::GetPath(const wchar_t**) noexcept { return E_NOTIMPL; }

HRESULT CDummyMuteReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  return platform::WriteOut(format, {RovaVideo_Uncompressed, RovaAudio_Pcm, RovaContainer_Unknown});
}

HRESULT CDummyMuteReader::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!video_) return E_INVALIDARG;
  video_.CopyTo(out);
  return S_OK;
}

HRESULT CDummyMuteReader::GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept { return E_NOTIMPL; }

HRESULT CDummyMuteReader::GetTotalFrames(INT* frames) noexcept {
  if (!frames) return E_INVALIDARG;
  *frames = totalFrames_;
  return S_OK;
}

HRESULT CDummyMuteReader::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!audio_) return E_INVALIDARG;
  audio_.CopyTo(out);
  return S_OK;
}

HRESULT CDummyMuteReader::GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept { return E_NOTIMPL; }

HRESULT CDummyMuteReader::GetAudioLength(INT64* sampleFrames) noexcept {
  if (!sampleFrames) return E_INVALIDARG;
  *sampleFrames = audioLength_;
  return S_OK;
}

HRESULT CDummyMuteReader::GetVideoBuffer(INT, UINT, IRovaVideoFrame* destination, UINT) noexcept {
  // The filler exists only if a video format was given and its creation worked, so this one test
  // covers both cases.
  if (!filler_) return E_INVALIDARG;
  return filler_->FillFrame(destination, nullptr);
}

HRESULT CDummyMuteReader::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) noexcept {
  if (delivered) *delivered = 0;
  if (!audio_) return E_FAIL;
  // Only the start is held against the length; count is not clipped. With a length of 24000, a
  // read of 1000 at 23999 zeroes and reports all 1000.
  if (position < 0 || position >= audioLength_ || !buffer || count < 0) return E_INVALIDARG;
  // Count is in sample frames, so the block size turns it into bytes: 1000 frames of 16-bit stereo
  // clear 4000 bytes.
  std::memset(buffer, 0, static_cast<size_t>(count) * static_cast<size_t>(audio_->GetBlockAlign()));
  if (delivered) *delivered = count;
  return S_OK;
}

HRESULT CDummyMuteReader::Activate(INT) noexcept { return S_OK; }

HRESULT CDummyMuteReader::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  userData_.CopyTo(out);
  return S_OK;
}

HRESULT CreateDummyMuteReader(IRovaFileReader** out, IRovaVideoInfo* video, IRovaAudioInfo* audio, INT64 duration) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CDummyMuteReader, IRovaFileReader>(
        out, [](CDummyMuteReader& reader) { return reader.Initialize(); }, video, audio, duration);
  });
}
