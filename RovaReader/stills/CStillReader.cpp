/*
 * Presents the open image file, or numbered run of files, as the frames of a video stream without
 * audio. Open builds the helpers, has the concrete reader load the file, turns its description
 * into the format objects, counts the frames and then delivers frame 0 as a trial. A frame request
 * maps its number to a file and an image, fetches that picture from the concrete reader and passes
 * it on for conversion. The entry points that use this state hold one lock, which must be
 * re-entrant because some of them are called from inside others.
 */
#include "RovaReader/stills/CStillReader.h"

#include <algorithm>
#include <filesystem>

#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace {

// Both bounds are inclusive and apply to each side on its own: 16 and 16000 pass, 15 and 16001 are
// refused.
constexpr INT kMinimumSize = 16;
constexpr INT kMaximumSize = 16000;
constexpr UINT64 kStillFrameRate = RovaMakePair(30000, 1001);
constexpr INT kProgressive = 2;

bool FileExists(const std::wstring& path) {
  // The overload with an error code reports a failed lookup as false instead of throwing.
  std::error_code error;
  return std::filesystem::exists(platform::WideToUtf8(path), error);
}

}  // namespace

CStillReader::CStillReader(IRovaLogger* logger, const StillLimits& limits) : log_(logger), limits_(limits) {}

// The concrete reader has dropped its file by now.
CStillReader::~CStillReader() { ReleaseState(); }

HRESULT CStillReader::Open(const wchar_t* path, UINT flags, ID3D11Device*, platform::Event*) noexcept {
  if (!path) return E_POINTER;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    CloseLocked();
    const HRESULT hr = OpenLocked(path, flags);
    // A failure part of the way through may have stored helpers or a loaded file already; dropping
    // them lets later calls find a closed reader.
    if (FAILED(hr)) CloseLocked();
    return hr;
  });
}

HRESULT CStillReader::OpenLocked(const wchar_t* path, UINT flags) {
  HRESULT hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  hr = CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  // The converter is created with the bridge's callbacks, so the bridge has to exist first.
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  converter_.reset(platform::codecsdk::UCC_Create(bridge_->Callbacks()));
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  hr = LoadFile(path);
  if (FAILED(hr)) return hr;
  StillDescription description{};
  if (FAILED(CreateVideoInfo(&description))) return E_FAIL;
  path_ = path;
  // The count stays 0 until the video format exists, so a frame request on a closed reader is
  // refused before it touches the format. A description with no images still counts as one frame.
  frameCount_ = std::max(description.imageCount, 1);
  animated_ = frameCount_ >= 2;
  if (flags & RovaOpen_StillSequence) {
    // This holds even when the path turns out not to belong to a run: an animation of 12 images
    // described this way then has one frame.
    if (description.firstImageInRuns) {
      frameCount_ = 1;
      animated_ = false;
    }
    sequence_ = StillSequence::FromPath(path_);
    if (sequence_) {
      frameCount_ = sequence_->Count(&FileExists);
      log_.Info(L"sequence file detected. sequence count is : %d", frameCount_);
    }
  }
  return CheckDecoder();
}

// Builds the format objects in locals and stores them only at the end, so a failure midway leaves
// the members as they were. The description also goes back to the caller, which needs its image
// count and run flag.
HRESULT CStillReader::CreateVideoInfo(StillDescription* out) {
  log_.Info(L"CreateVideoInfo()");
  StillDescription& description = *out;
  HRESULT hr = Describe(&description);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoInfo> info;
  hr = CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  (void)info->SetFourCC(description.fourCC);  // the still readers describe formats of the table
  info->SetSize(RovaMakePair(static_cast<UINT>(description.width), static_cast<UINT>(description.height)));
  log_.Info(L"frame size (%d, %d)", description.width, description.height);
  if (description.width > kMaximumSize || description.height > kMaximumSize) {
    log_.Warn(L"unsupported frame size. max size is (%d, %d)", kMaximumSize, kMaximumSize);
    return ROVA_E_STILL_SIZE;
  }
  if (description.width < kMinimumSize || description.height < kMinimumSize) {
    log_.Warn(L"unsupported frame size. min size is (%d, %d)", kMinimumSize, kMinimumSize);
    return ROVA_E_STILL_SIZE;
  }
  if (const auto info2 = platform::QueryAs<IRovaVideoInfo2>(info.Get())) {
    (void)info2->SetPixelAspectRatio(RovaMakePair(1, 1));  // square pixels are always taken
    const UINT64 ratio = info->GetDisplayAspectRatio();
    log_.Info(L"display aspect ratio (%d, %d)", static_cast<INT>(static_cast<UINT>(ratio)),
              static_cast<INT>(ratio >> 32));
  }
  // The described rate counts only from two images up; a single image gets the fixed still rate
  // whatever the description says.
  const UINT64 rate = description.imageCount >= 2 ? description.frameRate : kStillFrameRate;
  info->SetFrameRate(rate);
  log_.Info(L"frame rate (%d, %d)", static_cast<INT>(static_cast<UINT>(rate)), static_cast<INT>(rate >> 32));
  info->SetFieldOrder(kProgressive);
  log_.Info(L"field order %d", info->GetFieldOrder());
  if (description.chromaFormat >= 0) info->SetChromaFormat(description.chromaFormat);
  info->SetBitDepth(description.bitDepth);
  platform::ComPtr<IRovaVideoRangeInfo> range;
  hr = CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  range->SetRange(description.range);
  info->SetRangeInfo(range.Get());
  if (description.colour) {
    platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
    hr = CreateRovaVideoColorDescriptionInfo(colour.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    colour->SetColorPrimaries(description.colour->primaries);
    colour->SetTransferCharacteristics(description.colour->transfer);
    colour->SetMatrixCoefficients(description.colour->matrix);
    info->SetColorDescriptionInfo(colour.Get());
  }
  platform::ComPtr<IRovaVideoStreamInfo> stream;
  hr = CreateRovaVideoStreamInfo(stream.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  stream->SetFormatCode(static_cast<INT>(description.formatCode));
  videoInfo_ = std::move(info);
  streamInfo_ = std::move(stream);
  return S_OK;
}

// Delivers frame 0 into a scratch frame through the public path, so that a file that cannot be
// decoded or converted fails Open and not the first request. The FourCC of 0 selects the one the
// stream reports. The count, path and run must be set before this.
HRESULT CStillReader::CheckDecoder() {
  log_.Info(L"CheckDecoder()");
  platform::ComPtr<IRovaVideoFrame> frame;
  if (FAILED(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), videoInfo_.Get(), log_.Get())))
    return E_FAIL;
  if (FAILED(GetVideoBuffer(0, 0, frame.Get(), 0))) {
    log_.Error(L"GetVideoBuffer() failed");
    return E_FAIL;
  }
  return S_OK;
}

// Unload belongs to the concrete reader, so the base destructor cannot use this and calls
// ReleaseState alone.
void CStillReader::CloseLocked() {
  Unload();
  ReleaseState();
}

void CStillReader::ReleaseState() {
  videoInfo_.Reset();
  streamInfo_.Reset();
  userData_.Reset();
  filler_.Reset();
  path_.clear();
  sequence_.reset();
  frameCount_ = 0;
  animated_ = false;
  // The converter was given the bridge's callbacks, so it is destroyed before the bridge.
  converter_.reset();
  bridge_.reset();
}

HRESULT CStillReader::Close() noexcept try {
  CAutoLock hold(&lock_);
  CloseLocked();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The pointer leads into path_ itself, so it holds only until the next Open or Close changes the
// string.
HRESULT CStillReader::GetPath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  CAutoLock hold(&lock_);
  *path = path_.c_str();
  return S_OK;
}

HRESULT CStillReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  if (!format) return E_POINTER;
  CAutoLock hold(&lock_);
  // A closed reader has no stream info; it reports no video, still with S_OK.
  format->video = streamInfo_ ? static_cast<UINT>(streamInfo_->GetFormatCode()) : RovaVideo_None;
  format->audio = RovaAudio_None;
  format->container = RovaContainer_Still;
  return S_OK;
}

HRESULT CStillReader::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!videoInfo_) return E_INVALIDARG;
  *out = platform::ComPtr<IRovaVideoInfo>(videoInfo_).Detach();
  return S_OK;
}

HRESULT CStillReader::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  if (!streamInfo_) return E_FAIL;
  *out = platform::ComPtr<IRovaVideoStreamInfo>(streamInfo_).Detach();
  return S_OK;
}

HRESULT CStillReader::GetTotalFrames(INT* frames) noexcept {
  if (!frames) return E_INVALIDARG;
  CAutoLock hold(&lock_);
  *frames = frameCount_;
  return S_OK;
}

HRESULT CStillReader::GetAudioInfo(IRovaAudioInfo**) noexcept {
  CAutoLock hold(&lock_);
  return E_INVALIDARG;
}

HRESULT CStillReader::GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept {
  CAutoLock hold(&lock_);
  return E_INVALIDARG;
}

// Answers a length of 0 with S_FALSE, which passes a SUCCEEDED test, whereas the two audio format
// getters fail outright.
HRESULT CStillReader::GetAudioLength(INT64* sampleFrames) noexcept {
  CAutoLock hold(&lock_);
  if (sampleFrames) *sampleFrames = 0;
  return S_FALSE;
}

std::wstring CStillReader::FileNameOf(INT frame) const { return sequence_ ? sequence_->FileName(frame) : path_; }

HRESULT CStillReader::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT) noexcept {
  if (!destination) return E_POINTER;
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    INT count = 0;
    GetTotalFrames(&count);
    if (frame < 0) {
      log_.Warn(L"%d frame is before the first frame", frame);
      return E_INVALIDARG;
    }
    if (frame >= count) {
      log_.Warn(L"%d frame is out of duration. total duration is %d", frame, count);
      return E_FAIL;
    }
    StillPicture picture{};
    // Only an animation passes its frame number on as the image: frame 7 of an animation is image
    // 7 of the one file, while frame 7 of a run is image 0 of the file the run names for 7.
    HRESULT hr = PictureOf(FileNameOf(frame), animated_ ? frame : 0, &picture);
    if (FAILED(hr)) return hr;
    // A later file of a run must show the picture the stream reports.
    if (picture.width != videoInfo_->GetWidth() || picture.height != videoInfo_->GetHeight()) return E_FAIL;
    // The picture points into memory the concrete reader keeps, so the conversion has to finish
    // while the lock is held.
    return DeliverStill(picture, videoInfo_.Get(), fourCC != 0 ? fourCC : videoInfo_->GetFourCC(), destination,
                        {converter_.get(), bridge_->Callbacks(), filler_.Get()}, log_);
  });
}

HRESULT CStillReader::GetAudioBuffer(INT64, BYTE*, INT, INT* delivered, INT) noexcept {
  CAutoLock hold(&lock_);
  if (delivered) *delivered = 0;
  return S_FALSE;
}

HRESULT CStillReader::Activate(INT) noexcept { return S_OK; }

HRESULT CStillReader::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  // Close drops the user data; without the lock a caller could take a
  // reference to a record being released.
  CAutoLock hold(&lock_);
  if (!userData_) return E_FAIL;
  *out = platform::ComPtr<IRovaUserData>(userData_).Detach();
  return S_OK;
}

INT CStillReader::IsActive() noexcept { return 1; }
