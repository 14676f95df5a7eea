/*
 * Presents a container file as a reader by passing calls to a demuxer chosen from the probed
 * container type. Open probes the file, opens the demuxer, builds the audio channel map and then
 * test-reads video and audio, closing again if a check fails. Later calls take lock_ and go to
 * demuxer_, whose absence marks the reader as closed. Audio passes through the channel map on its
 * way out, and key-frame and by-time reads work only with a demuxer that offers IMCLLDemuxer2.
 */
#include "RovaReader/bridge/CMCLowLevelReader.h"

#include <algorithm>
#include <vector>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaReader/bridge/ContainerProbe.h"
#include "platform/com/Boundary.h"

namespace {

// Audio is checked at this many positions spread over the stream.
constexpr INT64 kAudioCheckPoints = 8;
// A video whose first picture fails is tried once more at this frame.
constexpr INT kRetryFrame = 10;

}  // namespace

// Uses the standard demuxer factory; the overload below lets a caller supply another one.
HRESULT CMCLowLevelReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return CreateInstance(out, &CreateMCLLDemuxer, logger);
}

HRESULT CMCLowLevelReader::CreateInstance(IRovaFileReader** out, MCLLDemuxerFactory demuxers, IRovaLogger* logger) {
  const CRovaLog log(logger);
  log.Info(L"CMCLowLevelReader::CreateInstance()");
  const HRESULT hr = platform::CreateComObject<CMCLowLevelReader>(out, platform::NoInit{}, std::move(demuxers), logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new CMCLowLevelReader() exception");
  return hr;
}

CMCLowLevelReader::CMCLowLevelReader(MCLLDemuxerFactory demuxers, IRovaLogger* logger)
    : demuxers_(std::move(demuxers)), log_(logger) {}

CMCLowLevelReader::~CMCLowLevelReader() { CloseLocked(); }

void* CMCLowLevelReader::FindInterface(REFIID iid) noexcept {
  CAutoLock hold(&lock_);
  // These two interfaces depend on the demuxer of the file now open, so the answer can change with
  // the next Open. Ask for them after opening.
  if (iid == platform::IidOf<IRovaFileReader5>() || iid == platform::IidOf<IRovaFileReader6>()) {
    if (!platform::QueryAs<IMCLLDemuxer2>(demuxer_.Get())) return nullptr;
  }
  return ComObject::FindInterface(iid);
}

HRESULT CMCLowLevelReader::QueryInterface(REFIID iid, void** out) noexcept {
  // The channel map is a separate object, so it is handled before the normal lookup, and it exists
  // only while a file with audio is open.
  if (iid != platform::IidOf<IRovaFileReaderAudioChannelMap>()) return ComObject::QueryInterface(iid, out);
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  // The map's own reference goes to the caller, whose Release is the map's.
  if (!channelMap_) return E_NOINTERFACE;
  return channelMap_->QueryInterface(iid, out);
}

// Runs under the lock from start to end, so other threads see the reader either before or after
// the whole change.
HRESULT CMCLowLevelReader::Open(const wchar_t* path, UINT flags, ID3D11Device* device,
                                platform::Event* cancel) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    log_.Info(L"CMCLowLevelReader::Open()");
    // A null path is refused before anything is closed, so the file already open stays usable.
    if (!path) return E_POINTER;
    CloseLocked();
    // The new bag replaces the old one before the file is tried, so it is there even when the rest
    // of Open fails.
    HRESULT hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), log_.Get());
    if (FAILED(hr)) return hr;

    log_.Info(L"OpenDemuxer() call");
    hr = OpenDemuxer(path, flags, device, cancel);
    if (FAILED(hr)) {
      if (hr == ROVA_E_NOT_SUPPORTED) {
        log_.Info(L"OpenDemuxer() failed. not supported codec");
      } else {
        log_.Error(L"OpenDemuxer() failed");
      }
      return hr;
    }
    path_ = path;

    platform::ComPtr<IRovaAudioInfo> audio;
    // A file without audio is no failure: hr keeps the demuxer's success and channelMap_ stays
    // empty.
    if (SUCCEEDED(demuxer_->GetAudioInfo(audio.ReleaseAndGetAddressOf()))) {
      hr = CreateAudioChannelMap(channelMap_.ReleaseAndGetAddressOf(), audio.Get());
    }
    // The map has to exist before this check, because the check reads audio through
    // GetAudioBuffer, which applies it.
    if (SUCCEEDED(hr)) hr = CheckDecoder();
    // A file that fails its check is not left half open.
    if (FAILED(hr)) CloseLocked();
    log_.Info(L"CMCLowLevelReader::Open() done");
    return hr;
  });
}

// Works on a local demuxer and moves it into demuxer_ only after its own Open succeeded. On any
// earlier return demuxer_ stays empty, so the reader still counts as closed even if the probe has
// already set container_.
HRESULT CMCLowLevelReader::OpenDemuxer(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) {
  HRESULT hr = ProbeContainerFile(path, log_.Get(), &container_);
  if (FAILED(hr)) return hr;
  if (!IsMCLLContainer(container_)) {
    log_.Info(L"unknown container type");
    return ROVA_E_NOT_SUPPORTED;
  }
  platform::ComPtr<IMCLLDemuxer> demuxer;
  hr = demuxers_(container_, flags, log_.Get(), demuxer.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // A factory may also succeed without making a demuxer; that is treated as an unsupported file.
  if (!demuxer) return ROVA_E_NOT_SUPPORTED;
  hr = demuxer->Open(path, flags, device, cancel);
  if (FAILED(hr)) return hr;
  demuxer_ = std::move(demuxer);
  return hr;
}

// Decodes a real picture, since a readable header does not prove that the stream can be decoded.
// It calls the public methods while Open holds lock_, so the lock must allow its owner to take it
// again.
HRESULT CMCLowLevelReader::CheckDecoder() {
  log_.Info(L"CMCLowLevelReader::CheckDecoder()");
  INT total = 0;
  HRESULT hr = GetTotalFrames(&total);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoInfo> format;
  hr = GetVideoInfo(format.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoFrame> frame;
  hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr);
  if (FAILED(hr)) return hr;

  hr = GetVideoBuffer(0, 0, frame.Get(), 0);
  // An unsupported codec would fail at every frame, so this result is final; other failures get a
  // second try.
  if (hr == ROVA_E_NOT_SUPPORTED) return hr;
  if (FAILED(hr)) {
    // A stream without frames has nothing to try again.
    if (total <= 0) return ROVA_E_NOT_SUPPORTED;
    // The retry stays inside the stream: 300 frames give frame 10, 5 frames give frame 4, and a
    // single frame is tried again at 0.
    if (FAILED(GetVideoBuffer(std::min(total - 1, kRetryFrame), 0, frame.Get(), 0))) return ROVA_E_NOT_SUPPORTED;
  }
  return CheckAudio();
}

// A file without audio passes. Otherwise one sample frame is read at each check point, and a
// single failing read rejects the whole file.
HRESULT CMCLowLevelReader::CheckAudio() {
  platform::ComPtr<IRovaAudioInfo> audio;
  if (FAILED(GetAudioInfo(audio.ReleaseAndGetAddressOf()))) return S_OK;
  const INT blockAlign = audio->GetBlockAlign();
  // The value sizes the buffer below, so zero or a negative width must be stopped here.
  if (blockAlign <= 0) return ROVA_E_NOT_SUPPORTED;
  // One sample frame of whatever width the stream has.
  std::vector<BYTE> block(static_cast<std::size_t>(blockAlign));
  INT64 length = 0;
  if (FAILED(GetAudioLength(&length))) return ROVA_E_NOT_SUPPORTED;
  for (INT64 i = 0; i < kAudioCheckPoints; ++i) {
    INT delivered = 0;
    // The division comes first: a length of 48000 gives steps of 6000 and positions 0 to 42000, so
    // the end itself is never asked for. A length under 8 gives a step of 0 and reads position 0
    // each time. Only the result is judged, not the count delivered.
    if (FAILED(GetAudioBuffer((length / kAudioCheckPoints) * i, block.data(), 1, &delivered, 0))) {
      return ROVA_E_NOT_SUPPORTED;
    }
  }
  // A track whose rate cannot be measured keeps the one it had.
  (void)demuxer_->UpdateAudioBitrate();
  return S_OK;
}

// Puts the reader back into the closed state and may be called when it is closed already.
// userData_ is left alone, because Open has just filled it when a failed check leads here; Close
// drops it itself.
void CMCLowLevelReader::CloseLocked() {
  if (demuxer_) {
    (void)demuxer_->Close();
    demuxer_.Reset();
  }
  channelMap_.Reset();
  path_.clear();
  container_ = RovaContainer_Unknown;
}

HRESULT CMCLowLevelReader::Close() noexcept try {
  CAutoLock hold(&lock_);
  log_.Info(L"CMCLowLevelReader::Close()");
  CloseLocked();
  userData_.Reset();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMCLowLevelReader::GetPath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  // The text belongs to the reader: the pointer holds only until the next Open or Close changes
  // path_. A closed reader gives an empty text with success.
  CAutoLock hold(&lock_);
  *path = path_.c_str();
  return S_OK;
}

HRESULT CMCLowLevelReader::GetStreamFormat(RovaStreamFormat* format) noexcept {
  CAutoLock hold(&lock_);
  if (!format) return E_POINTER;
  if (!demuxer_) return E_INVALIDARG;
  platform::ComPtr<IRovaVideoStreamInfo> video;
  platform::ComPtr<IRovaAudioStreamInfo> audio;
  // A stream whose info cannot be had is reported as Unknown, and the call still succeeds; a file
  // without audio therefore need not show None.
  format->video = SUCCEEDED(demuxer_->GetVideoStreamInfo(video.ReleaseAndGetAddressOf())) && video
                      ? static_cast<UINT>(video->GetFormatCode())
                      : RovaVideo_Unknown;
  format->audio = SUCCEEDED(demuxer_->GetAudioStreamInfo(audio.ReleaseAndGetAddressOf())) && audio
                      ? static_cast<UINT>(audio->GetFormatCode())
                      : RovaAudio_Unknown;
  format->container = container_;
  return S_OK;
}

HRESULT CMCLowLevelReader::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  CAutoLock hold(&lock_);
  // On a closed reader the queries answer E_INVALIDARG, while the calls that read pictures or
  // sound, and Activate, answer E_FAIL.
  return demuxer_ ? demuxer_->GetVideoInfo(out) : E_INVALIDARG;
}

HRESULT CMCLowLevelReader::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  CAutoLock hold(&lock_);
  return demuxer_ ? demuxer_->GetVideoStreamInfo(out) : E_INVALIDARG;
}

HRESULT CMCLowLevelReader::GetTotalFrames(INT* frames) noexcept {
  CAutoLock hold(&lock_);
  return demuxer_ ? demuxer_->GetTotalFrames(frames) : E_INVALIDARG;
}

HRESULT CMCLowLevelReader::GetAudioInfo(IRovaAudioInfo** out) noexcept {
  CAutoLock hold(&lock_);
  return demuxer_ ? demuxer_->GetAudioInfo(out) : E_INVALIDARG;
}

HRESULT CMCLowLevelReader::GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept {
  CAutoLock hold(&lock_);
  return demuxer_ ? demuxer_->GetAudioStreamInfo(out) : E_INVALIDARG;
}

HRESULT CMCLowLevelReader::GetAudioLength(INT64* sampleFrames) noexcept {
  CAutoLock hold(&lock_);
  return demuxer_ ? demuxer_->GetAudioLength(sampleFrames) : E_INVALIDARG;
}

HRESULT CMCLowLevelReader::GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    return demuxer_ ? demuxer_->GetVideoFrame(frame, fourCC, destination, flags) : E_FAIL;
  });
}

HRESULT CMCLowLevelReader::GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered,
                                          INT option) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!demuxer_) return E_FAIL;
    // The count is checked before it becomes unsigned; -1 would otherwise ask for 4294967295
    // sample frames.
    if (!delivered || count < 0) return E_INVALIDARG;
    UINT written = 0;
    const HRESULT hr = demuxer_->GetAudioSamples(position, buffer, static_cast<UINT>(count), &written, option);
    *delivered = static_cast<INT>(written);
    // The map works in the caller's buffer and only over the sample frames delivered. After a
    // failure the buffer is left as the demuxer left it, though the count is still reported.
    if (SUCCEEDED(hr)) ApplyChannelMap(channelMap_.Get(), buffer, *delivered, log_);
    return hr;
  });
}

HRESULT CMCLowLevelReader::Activate(INT active) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    log_.Info(L"CMCLowLevelReader::Activate(%d)", active);
    return demuxer_ ? demuxer_->Activate(active) : E_FAIL;
  });
}

HRESULT CMCLowLevelReader::GetUserData(IRovaUserData** out) noexcept {
  if (!out) return E_POINTER;
  CAutoLock hold(&lock_);
  // Success does not prove that there is a bag: after Close userData_ is empty and the result is
  // still S_OK.
  userData_.CopyTo(out);
  return S_OK;
}

INT CMCLowLevelReader::IsActive() noexcept {
  CAutoLock hold(&lock_);
  // A closed reader is asleep: nothing may read from it before it opens.
  return demuxer_ ? demuxer_->IsActive() : 0;
}

HRESULT CMCLowLevelReader::GetVideoBufferEx(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept {
  return GetVideoBufferByFrame(frame, fourCC, destination, flags, nullptr, nullptr);
}

// The demuxer answers with a key frame, which need not be the frame asked for, so the number and
// time delivered are reported separately. Either output may be null when the caller has no use for
// it.
HRESULT CMCLowLevelReader::GetVideoBufferByFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                                                 INT* deliveredFrame, INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!demuxer_) return E_FAIL;
    const auto demuxer = platform::QueryAs<IMCLLDemuxer2>(demuxer_.Get());
    if (!demuxer) return E_NOINTERFACE;
    // Starting from zero gives the caller defined values even when the demuxer fails without
    // setting them; the earlier returns above leave the outputs untouched.
    INT frameOut = 0;
    INT64 timeOut = 0;
    const HRESULT hr = demuxer->GetVideoKeyFrame(frame, fourCC, destination, flags, &frameOut, &timeOut);
    if (deliveredFrame) *deliveredFrame = frameOut;
    if (deliveredTime) *deliveredTime = timeOut;
    return hr;
  });
}

// Works like the read by frame, but takes a time and reports only the time of the picture
// delivered.
HRESULT CMCLowLevelReader::GetVideoBufferByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                                                INT64* deliveredTime) noexcept {
  return platform::GuardResult([&] {
    CAutoLock hold(&lock_);
    if (!demuxer_) return E_FAIL;
    const auto demuxer = platform::QueryAs<IMCLLDemuxer2>(demuxer_.Get());
    if (!demuxer) return E_NOINTERFACE;
    INT64 timeOut = 0;
    const HRESULT hr = demuxer->GetVideoFrameByTime(time, fourCC, destination, flags, &timeOut);
    if (deliveredTime) *deliveredTime = timeOut;
    return hr;
  });
}
