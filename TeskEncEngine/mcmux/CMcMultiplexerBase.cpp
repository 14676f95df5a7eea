#include "TeskEncEngine/mcmux/CMcMultiplexerBase.h"

#include <algorithm>
#include <cstring>

#include "TeskEncEngine/mcmux/McMuxRecords.h"
#include "TeskEncodeResult.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/Boundary.h"

namespace {

// Each FIFO holds eight pieces: 64 MiB over 8 MiB for video, 64 KiB over 8 KiB for audio. Fill
// cuts units by the same piece sizes that new_fifo_buf is given.
constexpr std::uint32_t kVideoFifoBytes = 0x4000000;
constexpr std::uint32_t kVideoChunkBytes = 0x800000;
constexpr std::uint32_t kAudioFifoBytes = 0x10000;
constexpr std::uint32_t kAudioChunkBytes = 0x2000;
constexpr ULONGLONG kFifoWaitLimitMs = 60000;

}  // namespace

CMcMultiplexerBase::CallNames::CallNames(const std::wstring& name, const wchar_t* method)
    : push(name + method), announce(push + L" / auxinfo") {}

CMcMultiplexerBase::CMcMultiplexerBase(ITeskLogger* logger, const wchar_t* name, std::shared_ptr<PollingClock> clock)
    : log_(logger),
      name_(name),
      videoCalls_(name_, L"::SetVideoEsBuffer()"),
      audioCalls_(name_, L"::SetAudioEsBuffer()"),
      clock_(clock ? std::move(clock) : SystemPollingClock()) {
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelperOverTeskLogger(logger, sdkLogger_.ReleaseAndGetAddressOf());
  bridge_ = std::make_unique<CMcCallbackBridge>(sdkLogger_.Get(), false);
  monitor_ = std::make_shared<CCallStatusMonitor>(logger);
}

// The subclass's destructor has closed: the SDK multiplexer is gone.
CMcMultiplexerBase::~CMcMultiplexerBase() = default;

HRESULT CMcMultiplexerBase::InitCommon(const wchar_t* path, INT overwrite) {
  // Without the watchdog thread the calls run unwatched.
  (void)monitor_->Start();
  return files_.Start(log_, (name_ + L"::Init()").c_str(), path, overwrite);
}

HRESULT CMcMultiplexerBase::Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept try {
  const std::lock_guard guard(lock_);
  const HRESULT opened = OpenLocked(video, audio);
  // A half-made multiplexer takes no units.
  if (FAILED(opened)) (void)CloseLocked(false, S_OK, true);
  return opened;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcMultiplexerBase::OpenLocked(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) {
  if (!HasContainer()) return TESK_E_INVALID_PARAMETER;
  if (HasSdkMultiplexer()) (void)CloseLocked(true, S_OK);  // the file is written anew below
  if (const HRESULT made = NewSdkMultiplexer(); FAILED(made)) return made;
  status_ = S_OK;
  error_ = S_OK;
  ResetCounts();
  const auto create = [&](const std::wstring& path) {
    return CreateSeekFileWriter(log_.Get(), &status_, path.c_str(), writer_);
  };
  if (const HRESULT created = files_.OpenPrepared(log_.Get(), create); FAILED(created)) return created;
  if (const int result = InitSdkStream(writer_->Stream()); result != 0) {
    log_.Error(L"%sInitStream error - ret : %d", SdkPrefix(), result);
    return TESK_E_INVALID_PARAMETER;
  }
  if (audio) {
    platform::ComPtr<IRovaAudioInfo> format;
    if (FAILED(audio->GetAudioInfo(format.ReleaseAndGetAddressOf())) || !format) return TESK_E_INVALID_PARAMETER;
    const INT streams = AudioStreamCount(format->GetChannels());
    for (INT i = 0; i < streams; ++i) {
      FifoPtr fifo(new_fifo_buf(kAudioFifoBytes, kAudioChunkBytes));
      if (!fifo) return E_OUTOFMEMORY;
      if (const HRESULT added = AddSdkStream(false, audio->GetCodecType(), fifo.get()); FAILED(added)) return added;
      audioFifos_.push_back(std::move(fifo));
    }
    audio_ = platform::ComPtr<ITeskAudioEncoder>(audio);
  }
  if (video) {
    FifoPtr fifo(new_fifo_buf(kVideoFifoBytes, kVideoChunkBytes));
    if (!fifo) return E_OUTOFMEMORY;
    if (const HRESULT added = AddSdkStream(true, video->GetCodecType(), fifo.get()); FAILED(added)) return added;
    videoFifo_ = std::move(fifo);
    video_ = platform::ComPtr<ITeskVideoEncoder>(video);
  }
  return AfterStreams();
}

HRESULT CMcMultiplexerBase::SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept try {
  if (index != 0) return S_FALSE;
  return Push(true, index, time, data, length);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcMultiplexerBase::SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept try {
  return Push(false, index, time, data, length);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The exchange works only while error_ is S_OK, so the first failure stays, while the caller still
// gets its own one back.
HRESULT CMcMultiplexerBase::Keep(HRESULT failure) {
  HRESULT none = S_OK;
  error_.compare_exchange_strong(none, failure);
  return failure;
}

HRESULT CMcMultiplexerBase::Push(bool video, INT index, INT64 time, const BYTE* data, UINT length) {
  const std::lock_guard guard(lock_);
  FifoBuf* fifo = nullptr;
  if (video) {
    fifo = videoFifo_.get();
    if (!fifo) {
      log_.Warn(L"%s::SetVideoEsBuffer() call but m_pVideoFifo is nullptr", name_.c_str());
      return S_FALSE;
    }
  } else {
    if (index < 0 || static_cast<std::size_t>(index) >= audioFifos_.size()) {
      log_.Warn(L"%s::SetAudioEsBuffer() call but TrackNo is invalid range. fifo size is %d", name_.c_str(),
                static_cast<INT>(audioFifos_.size()));
      return E_INVALIDARG;
    }
    fifo = audioFifos_[static_cast<std::size_t>(index)].get();
  }
  if (FAILED(error_.load())) return error_;
  if (FAILED(status_.load())) return status_;
  if (length > 0 && !data) return E_POINTER;
  const CallNames& names = video ? videoCalls_ : audioCalls_;
  // A unit the ring holds is read where it lies; only one longer than the
  // ring goes through the FIFO, waiting for room the SDK makes.
  const bool handedOver = length <= (video ? kVideoFifoBytes : kAudioFifoBytes);
  if (!handedOver) {
    SetWatchdog(names.push.c_str());
    if (const HRESULT filled = Fill(video, *fifo, data, length); FAILED(filled)) {
      SetWatchdog(nullptr);
      return filled;
    }
  }
  SetWatchdog(names.announce.c_str());
  McAnnouncement record = handedOver ? HandedOverAnnouncement(time, data, length)
                          : video    ? VideoAnnouncement(time, length)
                                     : AudioAnnouncement(time, length);
  const std::uint32_t answer =
      fifo->write.auxInfo(&fifo->write, 0, record.identifier, record.bytes.data(), record.size);
  SetWatchdog(nullptr);
  if (answer != 0) {
    log_.Error(L"%s %s ES stream push failed() : %d", name_.c_str(), video ? L"video" : L"audio",
               static_cast<INT>(answer));
    // A full disk or a write fault is what made the SDK refuse.
    return Keep(FAILED(status_.load()) ? status_.load() : TESK_E_MUXER_REFUSED);
  }
  (video ? videoTimes_ : audioTimes_).Take(time, time);
  Counted(video, length);
  return status_;
}

// Copies the unit in pieces as the FIFO gives room: 20,000 audio bytes go in as 8192, 8192 and
// 3616. A time-out before the first piece is not kept, since the FIFO holds nothing of the unit
// and it can be pushed again.
HRESULT CMcMultiplexerBase::Fill(bool video, FifoBuf& fifo, const BYTE* data, UINT length) {
  const std::uint32_t piece = video ? kVideoChunkBytes : kAudioChunkBytes;
  ULONGLONG since = clock_->NowMs();
  for (UINT done = 0; done < length;) {
    const std::uint32_t bytes = std::min<std::uint32_t>(piece, length - done);
    if (std::uint8_t* room = fifo.write.request(&fifo.write, bytes)) {
      std::memcpy(room, data + done, bytes);
      fifo.write.confirm(&fifo.write, bytes);
      done += bytes;
      // The wait starts anew after each piece, so the 60 seconds bound one piece and not the whole
      // unit.
      since = clock_->NowMs();
      continue;
    }
    if (clock_->NowMs() - since > kFifoWaitLimitMs) {
      log_.Warn(L"%s::%s() timeout", name_.c_str(), video ? L"SetVideoEsBuffer" : L"SetAudioEsBuffer");
      // The pieces already in would be read as the start of the next unit.
      return done > 0 ? Keep(TESK_E_TIMEOUT) : TESK_E_TIMEOUT;
    }
    clock_->SleepMs(1);
  }
  return S_OK;
}

HRESULT CMcMultiplexerBase::CloseLocked(bool runDone, HRESULT result, bool abandoned) {
  if (HasSdkMultiplexer()) {
    if (runDone) {
      const std::wstring doneCall = std::wstring(SdkPrefix()) + L"Done()";
      SetWatchdog(doneCall.c_str());
      if (const int done = SdkDone(); done != 0) {
        log_.Error(L"%sDone error - ret : %d", SdkPrefix(), done);
        if (SUCCEEDED(result)) result = TESK_E_MUXER_REFUSED;
      }
    }
    const std::wstring freeCall = std::wstring(SdkPrefix()) + L"Free()";
    SetWatchdog(freeCall.c_str());
    SdkFree();
    SetWatchdog(nullptr);
  }
  if (writer_) {
    const HRESULT closed = writer_->Close();
    if (FAILED(closed) && SUCCEEDED(result)) result = closed;
    writer_.reset();
    // Only a finished file takes its name.
    const bool kept = !abandoned && SUCCEEDED(result) && SUCCEEDED(status_.load()) && SUCCEEDED(error_.load());
    if (!kept)
      files_.Prepared().Discard(log_.Get());
    else if (const HRESULT named = files_.Prepared().Keep(log_.Get()); FAILED(named))
      result = named;
  }
  // The status word's failure and a kept failure outrank the finishing's.
  if (FAILED(status_.load()))
    result = status_;
  else if (FAILED(error_.load()))
    result = error_;
  videoFifo_.reset();
  audioFifos_.clear();
  ResetCounts();
  videoTimes_.Clear();
  audioTimes_.Clear();
  return result;
}

HRESULT CMcMultiplexerBase::Abandon() noexcept try {
  const std::lock_guard guard(lock_);
  (void)CloseLocked(false, S_OK, true);  // an abandoned file is removed however its close went
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcMultiplexerBase::ResetForSplit() noexcept try {
  if (const HRESULT closed = Close(); FAILED(closed)) return closed;
  {
    const std::lock_guard guard(lock_);
    if (const HRESULT prepared = files_.PrepareNext(log_.Get()); FAILED(prepared)) return prepared;
  }
  return Open(video_.Get(), audio_.Get());
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcMultiplexerBase::GetMuxErrorStatus() noexcept {
  if (FAILED(error_.load())) return error_;
  return status_;
}

INT64 CMcMultiplexerBase::WriterSizeLocked() const { return writer_ ? writer_->Size() : 0; }

INT64 CMcMultiplexerBase::GetCurrentOutputFileSize() noexcept try {
  const std::lock_guard guard(lock_);
  return WriterSizeLocked();
} catch (...) {
  return 0;
}

UINT CMcMultiplexerBase::GetCurrentOutputDurationSec() noexcept { return LongerSeconds(videoTimes_, audioTimes_); }

HRESULT CMcMultiplexerBase::GetCurrentOutputFilePath(const wchar_t** path) noexcept {
  return files_.CurrentPathUnder(lock_, path);
}

INT64 CMcMultiplexerBase::GetResultOutputFileCount() noexcept { return files_.WrittenCountUnder(lock_); }

HRESULT CMcMultiplexerBase::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  return files_.WrittenPathUnder(lock_, index, path);
}
