/*
 * Stands in for a file reader with fixed answers. Open ignores its arguments and builds three
 * records (user data, video format, stream info), which the getters hand out until Close or the
 * next Open drops them. Those records are the only state, and lock_ guards them. Frame and sample
 * counts are zero, and requests for pictures or sound fail whether or not the reader is open.
 */
#include "RovaReader/bridge/CDummyReader.h"

#include "platform/com/Boundary.h"

namespace {

constexpr UINT kWidth = 1920;
constexpr UINT kHeight = 1080;
constexpr INT kProgressive = 2;

}  // namespace

// NoInit means that creation sets up no records; the caller still has to call Open before a format
// can be read.
HRESULT CDummyReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::CreateComObject<CDummyReader>(out, platform::NoInit{}, logger);
}

CDummyReader::~CDummyReader() {
  CAutoLock hold(&lock_);
  CloseLocked();
}

HRESULT CDummyReader::Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    // Dropping the old records first makes a repeated Open start afresh, and the second
    // CloseLocked below keeps a failure halfway from leaving, say, user data without a video
    // format.
    CloseLocked();
    const HRESULT hr = OpenLocked();
    if (FAILED(hr)) CloseLocked();
    return hr;
  });
}

// The caller holds lock_ and has emptied the records; on failure it also clears those already made
// here.
HRESULT CDummyReader::OpenLocked() {
  HRESULT hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), logger_.Get());
  if (FAILED(hr)) return hr;
  hr = CreateRovaVideoInfo(videoInfo_.ReleaseAndGetAddressOf(), logger_.Get());
  if (FAILED(hr)) return hr;
  // YUY2 and 16:9 are formats the record takes.
  (void)videoInfo_->SetFourCC(VideoFourCC_YUY2);
  videoInfo_->SetSize(RovaMakePair(kWidth, kHeight));
  (void)videoInfo_->SetDisplayAspectRatio(RovaMakePair(16, 9));
  // The rate is a fraction: 60000 / 1001 is about 59.94 frames per second.
  videoInfo_->SetFrameRate(RovaMakePair(60000, 1001));
  videoInfo_->SetFieldOrder(kProgressive);
  hr = CreateRovaVideoStreamInfo(streamInfo_.ReleaseAndGetAddressOf(), logger_.Get());
  if (FAILED(hr)) return hr;
  streamInfo_->SetFormatCode(RovaVideo_Unknown);
  streamInfo_->SetBitrate(0);
  return S_OK;
}

// The caller holds lock_. Resetting an empty pointer does nothing, so this may run before Open or
// twice in a row.
void CDummyReader::CloseLocked() {
  videoInfo_.Reset();
  streamInfo_.Reset();
  userData_.Reset();
}

HRESULT CDummyReader::Close() noexcept try {
  CAutoLock hold(&lock_);
  CloseLocked();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// A placeholder has no path to give: the empty text comes with a failure.
HRESULT CDummyReader::GetPath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  *path = L"";
  return E_INVALIDARG;
}

HRESULT CDummyReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  if (!format) return E_POINTER;
  CAutoLock hold(&lock_);
  // The video code tells the two states apart: None before Open or after Close, Unknown once
  // stream info exists.
  format->video = streamInfo_ ? static_cast<UINT>(streamInfo_->GetFormatCode()) : RovaVideo_None;
  format->audio = RovaAudio_None;
  format->container = RovaContainer_Unknown;
  return S_OK;
}

HRESULT CDummyReader::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  // Past this test the copied pointer adds a reference and Detach passes it to the caller, who
  // must release it; the record therefore outlives a later Close.
  if (!videoInfo_) return E_INVALIDARG;
  *out = platform::ComPtr<IRovaVideoInfo>(videoInfo_).Detach();
  return S_OK;
}

HRESULT CDummyReader::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!streamInfo_) return E_FAIL;
  *out = platform::ComPtr<IRovaVideoStreamInfo>(streamInfo_).Detach();
  return S_OK;
}

HRESULT CDummyReader::GetTotalFrames(INT* frames) noexcept {
  // The count is zero in either state, so no lock is needed.
  if (!frames) return E_INVALIDARG;
  *frames = 0;
  return S_OK;
}

HRESULT CDummyReader::GetAudioLength(INT64* sampleFrames) noexcept {
  if (!sampleFrames) return E_INVALIDARG;
  *sampleFrames = 0;
  return S_OK;
}

HRESULT CDummyReader::GetAudioInfo(IRovaAudioInfo**) noexcept { return E_INVALIDARG; }

HRESULT CDummyReader::GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept { return E_INVALIDARG; }

// The destination is left untouched, so a caller must go by the result and not by the picture.
HRESULT CDummyReader::GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept { return E_INVALIDARG; }

HRESULT CDummyReader::GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept { return E_INVALIDARG; }

HRESULT CDummyReader::Activate(INT) noexcept { return S_OK; }

// Before the first Open there is no bag to hand out.
HRESULT CDummyReader::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!userData_) return E_FAIL;
  *out = platform::ComPtr<IRovaUserData>(userData_).Detach();
  return S_OK;
}

INT CDummyReader::IsActive() noexcept { return 1; }
