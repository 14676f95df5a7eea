/*
 * Writes one video and one audio stream into MP4 files through the function table of the ZemMuxer
 * library. Open creates the prepared file and starts the streams, Push feeds samples, and EndFile
 * flushes, closes and then either keeps or discards the file. status_ links these steps: a failed
 * put or the library's callback sets it, Push then refuses further samples, and EndFile reads it
 * to decide the file's fate. lock_ guards the file series and the size descriptor; it is not
 * recursive, so it is released before calling a method that takes it.
 */
#include "TeskEncEngine/paxmp4/CPaxMp4Multiplexer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "TeskEncEngine/paxmp4/PaxMp4Records.h"
#include "TeskEncodeResult.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"

namespace {

// Milliseconds that Push keeps retrying a sample while the library answers E_OUTOFMEMORY.
constexpr ULONGLONG kFullQueueLimitMs = 60000;

}  // namespace

HRESULT CPaxMp4Multiplexer::CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                           INT overwrite, const TeskMp4ContainerParam* container) {
  return platform::CreateComObject<CPaxMp4Multiplexer, ITeskMultiplexer>(
      out, [&](CPaxMp4Multiplexer& object) { return object.Init(path, overwrite, container); }, logger);
}

// A null clock means the system one; a given clock lets the waiting in Push run on other time.
CPaxMp4Multiplexer::CPaxMp4Multiplexer(ITeskLogger* logger, const ZemMuxerApi* api, std::shared_ptr<PollingClock> clock)
    : log_(logger), api_(api), clock_(clock ? std::move(clock) : SystemPollingClock()) {}

// A file its owner let go without closing it was not finished.
CPaxMp4Multiplexer::~CPaxMp4Multiplexer() { Abandon(); }

HRESULT CPaxMp4Multiplexer::Init(const wchar_t* path, INT overwrite, const TeskMp4ContainerParam* container) {
  monitor_ = std::make_shared<CCallStatusMonitor>(log_.Get());
  // Without the watchdog thread the calls run unwatched.
  (void)monitor_->Start();
  {
    const std::lock_guard guard(lock_);
    if (const HRESULT started = files_.Start(log_, L"CPaxMp4Multiplexer::Init()", path, overwrite); FAILED(started))
      return started;
  }
  // A null container passes here, but Open refuses to work without one.
  if (container) container_ = std::make_unique<TeskMp4ContainerParam>(*container);
  return S_OK;
}

HRESULT CPaxMp4Multiplexer::Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept try {
  if (!container_) return TESK_E_INVALID_PARAMETER;
  // A file still open is finished first, while its status still tells
  // whether it may be kept; it is written anew below.
  if (handle_.load()) (void)Close();
  // Reset before the library opens the file, since the callback can set status_ from then on and a
  // later reset would wipe its report.
  status_ = S_OK;
  droppedPairLogged_ = false;
  // A table given to the constructor is used as it is; otherwise the library is bound here and the
  // table serves later files too.
  if (!api_) {
    if (const HRESULT bound = BindZemMuxer(log_.Get(), TESK_E_LIBRARY_NOT_FOUND, &api_); FAILED(bound)) return bound;
  }
  const auto create = [&](const std::wstring& path) -> HRESULT {
    // The library gets this object as callback context, so the object must outlive the handle; the
    // destructor sees to that through Abandon.
    const tagZemSystemStreamInfo system =
        PaxMp4SystemInfo(path.c_str(), container_->bFastStartMoov != 0, &ZemmuxCallback, this);
    ZemMuxerHandle handle = nullptr;
    if (const HRESULT opened = api_->open(&handle, &system); FAILED(opened)) {
      log_.Error(L"ZemMuxerOpen() error : %08x", static_cast<UINT>(opened));
      return TESK_E_MUXER_OPEN;
    }
    // Stored only after success, so a failed open leaves no handle for EndFile or Abandon to
    // close.
    handle_ = handle;
    return S_OK;
  };
  {
    // The scope ends before StartStreams because EndFile, called when that fails, takes lock_
    // itself.
    const std::lock_guard guard(lock_);
    if (const HRESULT created = files_.OpenPrepared(log_.Get(), create); FAILED(created)) return created;
  }
  const HRESULT made = StartStreams(video, audio);
  // A half-made file is not kept, and its library handle goes at once.
  if (FAILED(made)) (void)EndFile(false);
  return made;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Either encoder may be null, which leaves its stream out. Both are remembered so that
// ResetForSplit can open the next file with them. The streams are added before the muxer is
// started, and a failure at any step returns to Open, which discards the file.
HRESULT CPaxMp4Multiplexer::StartStreams(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) {
  video_ = platform::ComPtr<ITeskVideoEncoder>(video);
  audio_ = platform::ComPtr<ITeskAudioEncoder>(audio);
  if (video) {
    platform::ComPtr<IRovaVideoInfo> format;
    if (FAILED(video->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return TESK_E_INVALID_PARAMETER;
    tagZemVideoStreamInfo info{};
    if (!PaxMp4VideoInfo(video->GetCodecType(), format.Get(), video->GetBitrate(), container_->ExpectedDurationMs,
                         info))
      return TESK_E_INVALID_PARAMETER;
    if (const HRESULT added = api_->addVideo(handle_, 0, &info); FAILED(added)) {
      log_.Error(L"ZemMuxerAddVideoStream() error : %08x", static_cast<UINT>(added));
      return TESK_E_INVALID_PARAMETER;
    }
  }
  if (audio) {
    platform::ComPtr<IRovaAudioInfo> format;
    if (FAILED(audio->GetAudioInfo(format.ReleaseAndGetAddressOf())) || !format) return TESK_E_INVALID_PARAMETER;
    const tagZemAudioStreamInfo info = PaxMp4AudioInfo(format.Get(), audio->GetBitrate());
    if (const HRESULT added = api_->addAudio(handle_, 0, &info); FAILED(added)) {
      log_.Error(L"ZemMuxerAddAudioStream() error : %08x", static_cast<UINT>(added));
      return TESK_E_INVALID_PARAMETER;
    }
  }
  if (const HRESULT started = api_->start(handle_); FAILED(started)) {
    log_.Error(L"ZemMuxerStart() error : %08x", static_cast<UINT>(started));
    return TESK_E_MUXER_START;
  }
  return S_OK;
}

HRESULT CPaxMp4Multiplexer::SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept try {
  // S_FALSE is a success code, so the sender does not take the ignored stream for an error.
  if (index != 0) return S_FALSE;
  return Push(true, time, data, length);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept try {
  if (index != 0) {
    // exchange answers the old value, so the warning appears once until Open resets the flag, not
    // for each packet.
    if (!droppedPairLogged_.exchange(true))
      log_.Warn(L"CPaxMp4Multiplexer writes only the first channel pair; pair %d is dropped", index);
    return S_FALSE;
  }
  return Push(false, time, data, length);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::Push(bool video, INT64 time, const BYTE* data, UINT length) {
  // A failure sticks: no sample reaches the library until the next Open clears status_.
  if (const HRESULT status = status_; FAILED(status)) return status;
  if (!api_) return TESK_E_MUXER_REFUSED;
  monitor_->SetStatus(video ? L"CMp4Multiplexer::SetVideoEsBuffer()" : L"CMp4Multiplexer::SetAudioEsBuffer()");
  const tagZemMediaSample sample = PaxMp4Sample(video, time, data, length);
  const auto put = video ? api_->putVideo : api_->putAudio;
  const ULONGLONG begin = clock_->NowMs();
  HRESULT result = put(handle_, 0, &sample);
  while (result == E_OUTOFMEMORY) {
    // Time counts from before the first attempt. With begin at 1000, a full queue is still retried
    // at 61000 and given up at 61001.
    if (clock_->NowMs() - begin > kFullQueueLimitMs) {
      monitor_->SetStatus(nullptr);
      if (video)
        log_.Warn(L"ZemMuxerPutVideoData too slow. (PTS : %I64d)", time);
      else
        log_.Warn(L"ZemMuxerPutAudioData too slow. (PTS : %I64d)", time);
      return TESK_E_TIMEOUT;
    }
    clock_->SleepMs(1);
    result = put(handle_, 0, &sample);
  }
  monitor_->SetStatus(nullptr);
  if (FAILED(result)) {
    if (video)
      log_.Error(L"ZemMuxerPutVideoData() error : %08x, PTS : %I64d\n", static_cast<UINT>(result), sample.Pts);
    else
      log_.Error(L"ZemMuxerPutAudioData() error : %08x, PTS : %I64d\n", static_cast<UINT>(result), sample.Pts);
    // The caller of this push gets the library's own code; later pushes and GetMuxErrorStatus get
    // the engine code stored here.
    status_ = PaxMp4EngineCode(result);
    return result;
  }
  (video ? videoTimes_ : audioTimes_).Take(time, time);
  return result;
}

int CPaxMp4Multiplexer::ZemmuxCallback(void* context, std::int32_t status, std::uint64_t value) {
  auto* self = static_cast<CPaxMp4Multiplexer*>(context);
  // Reports that are no failure give no value and leave status_ as it was.
  if (const std::optional<HRESULT> failure = LogZemMuxerStatus(self->log_, status, value))
    self->status_ = PaxMp4EngineCode(*failure);
  return 1;
}

// A descriptor stays bound to the file it was opened on, so it is dropped for each file. Clearing
// the failure flag lets the next file be tried afresh.
void CPaxMp4Multiplexer::CloseSizeHandle() {
  const std::lock_guard guard(lock_);
  if (sizeHandle_ >= 0) ::close(sizeHandle_);
  sizeHandle_ = -1;
  sizeHandleFailed_ = false;
}

HRESULT CPaxMp4Multiplexer::Abandon() noexcept {
  if (!handle_.load()) return S_OK;
  HRESULT none = S_OK;
  // E_ABORT makes EndFile discard the file. The exchange only replaces S_OK, so an earlier failure
  // keeps its own code.
  status_.compare_exchange_strong(none, E_ABORT);
  Close();
  return S_OK;
}

HRESULT CPaxMp4Multiplexer::Close() noexcept try {
  log_.Info(L"CMp4Multiplexer::Close() begin");
  const HRESULT result = EndFile(true);
  log_.Info(L"CMp4Multiplexer::Close() end");
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Ends the current file, keeping it only if keep is set and nothing failed. The result covers the
// flush, the close and the naming; a failure from earlier writing stays in status_.
HRESULT CPaxMp4Multiplexer::EndFile(bool keep) {
  CloseSizeHandle();
  HRESULT result = S_OK;
  // Taking the handle out makes a second call harmless: it finds null and touches neither the
  // library nor the file.
  const ZemMuxerHandle handle = handle_.exchange(nullptr);
  if (handle) {
    monitor_->SetStatus(L"ZemMuxerFlush()");
    if (const HRESULT flushed = api_->flush(handle); FAILED(flushed)) {
      log_.Error(L"ZemMuxerFlush() error : %08x", static_cast<UINT>(flushed));
      result = PaxMp4EngineCode(flushed);
    }
    monitor_->SetStatus(L"ZemMuxerClose()");
    // Runs even after a failed flush, so that the handle is released; if both fail, the code of
    // the close is returned.
    if (const HRESULT closed = api_->close(handle); FAILED(closed)) {
      log_.Error(L"ZemMuxerClose() error : %08x", static_cast<UINT>(closed));
      result = PaxMp4EngineCode(closed);
    }
    monitor_->SetStatus(nullptr);
    // Only a finished file takes its name.
    const std::lock_guard guard(lock_);
    if (!keep || FAILED(result) || FAILED(status_.load()))
      files_.Prepared().Discard(log_.Get());
    else
      result = files_.Prepared().Keep(log_.Get());
  }
  videoTimes_.Clear();
  audioTimes_.Clear();
  return result;
}

// The order matters: Close settles the current file, PrepareNext numbers the next by the files
// written (1 after the first), and Open creates it. A failed Close stops the split before a new
// file is prepared.
HRESULT CPaxMp4Multiplexer::ResetForSplit() noexcept try {
  if (const HRESULT closed = Close(); FAILED(closed)) return closed;
  {
    const std::lock_guard guard(lock_);
    if (const HRESULT prepared = files_.PrepareNext(log_.Get()); FAILED(prepared)) return prepared;
  }
  return Open(video_.Get(), audio_.Get());
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::GetMuxErrorStatus() noexcept { return status_; }

INT64 CPaxMp4Multiplexer::GetCurrentOutputFileSize() noexcept try {
  const std::lock_guard guard(lock_);
  // The file being written, under its hidden name until it is finished.
  const std::wstring& writing = files_.Prepared().WritePath();
  // Opened at the first query and kept for later ones. A failed open is remembered, so it is not
  // repeated at each query; the size is then 0 until CloseSizeHandle resets the flag.
  if (sizeHandle_ < 0 && !sizeHandleFailed_ && files_.WrittenCount() > 0 && !writing.empty()) {
    sizeHandle_ = ::open(platform::PathFromWide(writing).c_str(), O_RDONLY | O_CLOEXEC);
    sizeHandleFailed_ = sizeHandle_ < 0;
  }
  struct stat status {};
  if (sizeHandle_ < 0 || ::fstat(sizeHandle_, &status) != 0) return 0;
  return static_cast<INT64>(status.st_size);
} catch (...) {
  return 0;
}

// Push records start times only, so the last unit's own length is not counted. Video from 0 to
// 270000000 ticks and audio from 0 to 243000000 give 10 and 9 seconds, and the answer is 10.
UINT CPaxMp4Multiplexer::GetCurrentOutputDurationSec() noexcept { return LongerSeconds(videoTimes_, audioTimes_); }

HRESULT CPaxMp4Multiplexer::GetCurrentOutputFilePath(const wchar_t** path) noexcept {
  return files_.CurrentPathUnder(lock_, path);
}

INT64 CPaxMp4Multiplexer::GetResultOutputFileCount() noexcept { return files_.WrittenCountUnder(lock_); }

HRESULT CPaxMp4Multiplexer::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  return files_.WrittenPathUnder(lock_, index, path);
}
