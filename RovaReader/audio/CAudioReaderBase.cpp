/*
 * Holds what audio file readers have in common: the opening sequence, the format records,
 * placeholder video and the bounds of an audio read. OpenFile first lets OpenAudioFile set the
 * audio format and length, then adds the helpers and, for an audio-only open, a dummy video format
 * whose frame count follows from that length. Later requests run under the reader's lock:
 * GetVideoBuffer fills a frame without decoding, and GetAudioBuffer trims the request, calls
 * ReadAudio and routes the result through the channel map.
 */
#include "RovaReader/audio/CAudioReaderBase.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "platform/com/Boundary.h"

namespace {

constexpr INT kDummyWidth = 1920;
constexpr INT kDummyHeight = 1080;
constexpr UINT kDummyRateNumerator = 30000;
constexpr UINT kDummyRateDenominator = 1001;
constexpr INT kProgressive = 2;
constexpr INT kBackwardsOption = 0x1;

// Whole placeholder frames that last at least as long as the audio.
INT DummyFrameCount(INT64 audioLength, INT samplesPerSec) {
  if (samplesPerSec <= 0 || audioLength <= 0) return 0;
  // Adding 1000 before dividing by 1001 carries a started frame up to a whole one. 48000 samples
  // at 48000 Hz give 31000 / 1001 = 30.97, cut to 30 frames, which last 1.001 seconds.
  const double frames =
      (static_cast<double>(audioLength) / samplesPerSec * kDummyRateNumerator + 1000.0) / kDummyRateDenominator;
  // Converting a double beyond the range of INT is undefined, so the count is capped before the
  // cast.
  if (frames >= static_cast<double>(std::numeric_limits<INT>::max())) return std::numeric_limits<INT>::max();
  return static_cast<INT>(frames);
}

}  // namespace

HRESULT CAudioReaderBase::OpenFile(const wchar_t* path, UINT flags, platform::Event* cancel) {
  HRESULT hr = OpenAudioFile(path, flags, cancel);
  if (FAILED(hr)) return hr;
  // OpenAudioFile has to leave an audio format behind, normally through SetAudioFormat; the dummy
  // video and the channel map below both read it.
  if (!audioInfo_) return E_FAIL;
  hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  hr = CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  // This must follow OpenAudioFile, since the dummy frame count is computed from the audio length
  // and sample rate. Without the flag, videoInfo_ and totalFrames_ have to be set already.
  if (flags & RovaOpen_AudioOnly) {
    hr = CreateDummyVideoInfo();
    if (FAILED(hr)) return hr;
  }
  if (!videoInfo_) {
    log_.Error(L"no video info");
    return E_FAIL;
  }
  // The rate packs the numerator in the low 32 bits and the denominator in the high 32.
  const UINT64 rate = videoInfo_->GetFrameRate();
  const auto rateNumerator = static_cast<INT>(static_cast<UINT>(rate));
  const auto rateDenominator = static_cast<INT>(static_cast<UINT>(rate >> 32));
  const INT width = videoInfo_->GetWidth();
  const INT height = videoInfo_->GetHeight();
  // An audio-only open of a file with zero audio length ends here too, because DummyFrameCount
  // then returns 0.
  if (totalFrames_ == 0 || width == 0 || height == 0 || rateNumerator == 0 || rateDenominator == 0) {
    log_.Error(L"invalid video. total frame : %d, width : %d, height : %d, frame rate : %d / %d", totalFrames_, width,
               height, rateNumerator, rateDenominator);
    return E_FAIL;
  }
  if (FAILED(CreateAudioChannelMap(channelMap_.ReleaseAndGetAddressOf(), audioInfo_.Get()))) return E_FAIL;
  // The path and the active flag are set last, so a failed open does not mark the reader active.
  path_ = path;
  active_ = 1;
  return S_OK;
}

HRESULT CAudioReaderBase::CreateDummyVideoInfo() {
  log_.Info(L"CreateDummyVideoInfo()");
  platform::ComPtr<IRovaVideoInfo> info;
  const HRESULT hr = CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  // NV12 and 16:9 are formats the record takes.
  (void)info->SetFourCC(VideoFourCC_NV12);
  info->SetSize(RovaMakePair(kDummyWidth, kDummyHeight));
  log_.Info(L"frame size (%d, %d)", kDummyWidth, kDummyHeight);
  (void)info->SetDisplayAspectRatio(RovaMakePair(16, 9));
  log_.Info(L"display aspect ratio (%d, %d)", 16, 9);
  info->SetFrameRate(RovaMakePair(kDummyRateNumerator, kDummyRateDenominator));
  log_.Info(L"frame rate (%d, %d)", static_cast<INT>(kDummyRateNumerator), static_cast<INT>(kDummyRateDenominator));
  info->SetFieldOrder(kProgressive);
  log_.Info(L"field order %d", kProgressive);
  // The record is stored only once it is filled in, so a failed creation leaves videoInfo_ as it
  // was.
  videoInfo_ = std::move(info);
  totalFrames_ = DummyFrameCount(audioLength_, audioInfo_->GetSamplesPerSec());
  log_.Info(L"total frame %d", totalFrames_);
  // Without a stream record the reader reports no video format, and still
  // serves the placeholder frames.
  if (SUCCEEDED(CreateRovaVideoStreamInfo(videoStreamInfo_.ReleaseAndGetAddressOf(), log_.Get()))) {
    // RovaVideo_None says that there is no video, while GetStreamFormat answers RovaVideo_Unknown
    // when there is no stream record at all.
    videoStreamInfo_->SetFormatCode(static_cast<INT>(RovaVideo_None));
    videoStreamInfo_->SetBitrate(0);
  }
  log_.Info(L"no video");
  return S_OK;
}

// Once this has run, GetVideoBuffer fails for want of a filler, and GetAudioBuffer, seeing a
// length of 0, no longer calls ReadAudio.
void CAudioReaderBase::CloseFile() {
  CloseAudioFile();
  audioLength_ = 0;
  totalFrames_ = 0;
  filler_.Reset();
  channelMap_.Reset();
  active_ = 0;
}

// Builds a new record and swaps it in when complete; if creation fails, the earlier format stays.
HRESULT CAudioReaderBase::SetAudioFormat(INT samplesPerSec, INT bitsPerSample, INT channels) {
  platform::ComPtr<IRovaAudioInfo> info;
  const HRESULT hr = CreateRovaAudioInfo(info.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  info->SetSamplesPerSec(samplesPerSec);
  info->SetBitsPerSample(bitsPerSample);
  info->SetChannels(channels);
  audioInfo_ = std::move(info);
  return S_OK;
}

// Supplies the audio code that GetStreamFormat reports; until it has succeeded, that code is
// RovaAudio_Unknown.
HRESULT CAudioReaderBase::SetAudioStream(UINT formatCode, INT bitrate) {
  platform::ComPtr<IRovaAudioStreamInfo> info;
  const HRESULT hr = CreateRovaAudioStreamInfo(info.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  info->SetFormatCode(static_cast<INT>(formatCode));
  info->SetBitrate(bitrate);
  audioStreamInfo_ = std::move(info);
  return S_OK;
}

HRESULT CAudioReaderBase::GetStreamFormat(RovaStreamFormat* format) noexcept try {
  if (!format) return E_POINTER;
  CAutoLock hold(&lock_);
  format->video = videoStreamInfo_ ? static_cast<UINT>(videoStreamInfo_->GetFormatCode()) : RovaVideo_Unknown;
  format->audio = audioStreamInfo_ ? static_cast<UINT>(audioStreamInfo_->GetFormatCode()) : RovaAudio_Unknown;
  format->container = GetContainerFormat();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CAudioReaderBase::GetTotalFrames(INT* frames) noexcept {
  if (!frames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  *frames = totalFrames_;
  return S_OK;
}

HRESULT CAudioReaderBase::GetAudioLength(INT64* sampleFrames) noexcept {
  if (!sampleFrames) return E_POINTER;
  CAutoLock hold(&lock_);
  *sampleFrames = audioLength_;
  return S_OK;
}

// Gives the destination storage of the reader's picture size. A frame that names a memory kind but
// lacks its interface fails, while other kinds are passed on unallocated and left to FillFrame.
HRESULT CAudioReaderBase::AllocateFrame(IRovaVideoFrame* destination, UINT fourCC) {
  const INT width = videoInfo_->GetWidth();
  const INT height = videoInfo_->GetHeight();
  switch (destination->GetMemoryKind()) {
    case RovaVideoMemoryKind_System: {
      const auto frame = platform::QueryAs<IRovaSystemMemoryVideoFrame>(destination);
      return frame ? frame->Allocate(fourCC, width, height) : E_FAIL;
    }
    case RovaVideoMemoryKind_D3D11Texture: {
      const auto frame = platform::QueryAs<IRovaD3D11TextureVideoFrame>(destination);
      return frame ? frame->CreateTexture(fourCC, width, height, width, height) : E_FAIL;
    }
    default:
      return S_OK;
  }
}

// The frame number and flags are ignored, so each request gets the same kind of filled picture. A
// fourCC of 0 selects the reader's own format, NV12 for the dummy video.
HRESULT CAudioReaderBase::GetVideoBuffer(INT, UINT fourCC, IRovaVideoFrame* destination, UINT) noexcept {
  if (!destination) return E_POINTER;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!videoInfo_ || !filler_) return E_FAIL;
    platform::ComPtr<IRovaVideoInfo> frameFormat;
    // A destination without a format record is still allocated and filled.
    if (SUCCEEDED(destination->GetVideoInfo(frameFormat.ReleaseAndGetAddressOf())) && frameFormat)
      (void)videoInfo_->CopyTo(frameFormat.Get());  // a record copies onto any other
    const HRESULT hr = AllocateFrame(destination, fourCC != 0 ? fourCC : videoInfo_->GetFourCC());
    if (FAILED(hr)) return hr;
    return FAILED(filler_->FillFrame(destination, nullptr)) ? E_FAIL : S_OK;
  });
}

HRESULT CAudioReaderBase::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    // Cleared before the checks, so a rejected call reports 0 frames rather than a stale count.
    if (delivered) *delivered = 0;
    if (!audioInfo_) return E_FAIL;
    if (count < 0 || position < 0) return E_INVALIDARG;
    if (!buffer && count > 0) return E_POINTER;
    const INT blockAlign = audioInfo_->GetBlockAlign();
    if (blockAlign <= 0) return E_FAIL;
    // The whole request is zeroed first, so frames past the end of the sound, or that ReadAudio
    // leaves unwritten, do not carry old buffer content.
    if (count > 0) std::memset(buffer, 0, static_cast<size_t>(count) * static_cast<size_t>(blockAlign));
    // Only frames inside the sound are asked of the format; a read that
    // reaches past its end delivers what exists and says so.
    const auto within = static_cast<INT>(std::clamp<INT64>(audioLength_ - position, 0, count));
    INT written = 0;
    HRESULT hr = within > 0 ? ReadAudio(position, buffer, within, &written, option & kBackwardsOption) : S_OK;
    // A short read turns S_OK into S_FALSE; a failure code from ReadAudio is kept.
    if (hr == S_OK && written < count) hr = S_FALSE;
    if (delivered) *delivered = written;
    // Only the frames actually written are routed, and a mapping failure is logged without
    // changing the result.
    if (SUCCEEDED(hr) && written > 0) ApplyChannelMap(channelMap_.Get(), buffer, written, log_);
    return hr;
  });
}

// Stores the value as given; the video and audio reads in this class do not consult it.
HRESULT CAudioReaderBase::Activate(INT active) noexcept try {
  CAutoLock hold(&lock_);
  log_.Info(L"CAudioReaderBase::Activate(%d)", active);
  active_ = active;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CAudioReaderBase::IsActive() noexcept {
  CAutoLock hold(&lock_);
  return active_;
}
