/*
 * Writes the run's elementary streams into an MP4 file through the muxer library's function table.
 * Open creates the library handle, the streams are added next, then Start is called, and units
 * arrive through Put. Failures reported by the callback or met in Put are kept in status_, which
 * refuses later units and makes CloseFile discard the file. Open and the Add methods remember
 * their arguments so that ResetForSplit can close one file and set up the next alike.
 */
#include "TeskRemuxer/paxmp4/CPaxMp4Multiplexer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "TeskRemuxer/paxmp4/ZemRecords.h"
#include "common/engines/OutputFileNaming.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"

namespace {

// The time between two warnings about a full queue; it does not limit the wait itself.
constexpr auto FULL_QUEUE_WARNING = std::chrono::milliseconds(60000);

}  // namespace

HRESULT CPaxMp4Multiplexer::Create(ITeskRemuxMultiplexer** out, platform::Event* stop, ITeskLogger* logger) {
  if (!out) return E_POINTER;
  const ZemMuxerApi* api = nullptr;
  // The library is bound before the object is made, so api_ is set from construction on.
  if (const HRESULT bound = BindZemMuxer(logger, TESK_REMUX_E_LIBRARY_NOT_FOUND, &api); FAILED(bound)) return bound;
  return platform::CreateComObject<CPaxMp4Multiplexer, ITeskRemuxMultiplexer>(out, platform::NoInit{}, stop, logger,
                                                                              api);
}

CPaxMp4Multiplexer::CPaxMp4Multiplexer(platform::Event* stop, ITeskLogger* logger, const ZemMuxerApi* api)
    : log_(logger), stop_(stop), api_(api) {}

// Discards a file that is still open. After Close there is no handle left, so a finished file
// stays.
CPaxMp4Multiplexer::~CPaxMp4Multiplexer() { Abandon(); }

HRESULT CPaxMp4Multiplexer::Open(const wchar_t* basePath, INT sequence, INT overwrite,
                                 const void* containerParam) noexcept try {
  if (!basePath || !containerParam) return E_POINTER;
  // One file at a time: the current one has to be closed before the next Open.
  if (handle_) return E_UNEXPECTED;
  basePath_ = basePath;
  sequence_ = sequence;
  overwrite_ = overwrite;
  container_ = *static_cast<const TeskMp4ContainerParam*>(containerParam);

  if (const HRESULT prepared =
          PrepareOutputFile(log_.Get(), basePath, overwrite, sequence, kRemuxOutputFileCodes, prepared_);
      FAILED(prepared))
    return prepared;

  // Both are reset for each file: a failure of the last file must not refuse units of this one,
  // and -1 makes Put send the first shown-until time to the new handle.
  status_ = S_OK;
  shownUntil_ = -1;
  // The library gets this object as the callback's context, and ZemmuxCallback casts it back.
  const tagZemSystemStreamInfo system =
      RemuxZemSystemInfo(prepared_.WritePath().c_str(), container_.bFastStartMoov != 0, &ZemmuxCallback, this);
  ZemMuxerHandle handle = nullptr;
  const HRESULT opened = api_->open(&handle, &system);
  if (FAILED(opened)) {
    log_.Error(L"ZemMuxerOpen() error : %08x", static_cast<UINT>(opened));
    return TESK_REMUX_E_MP4_LIBRARY_OPEN;
  }
  // Set only once the open succeeded, so a non-null handle_ means there is a file to close. The
  // path is listed from this moment, not from the end of the file.
  handle_ = handle;
  results_.push_back(prepared_.Path());
  return opened;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::AddDemuxVideoInfo(INT mediaType, const void* video) noexcept try {
  log_.Info(L"CPaxMp4Multiplexer::AddDemuxVideoInfo()");
  if (!video) return E_POINTER;
  RemuxVideoInfo description = *static_cast<const RemuxVideoInfo*>(video);
  tagZemVideoStreamInfo info{};
  if (!RemuxZemVideoInfo(mediaType, description, info)) return E_FAIL;
  log_.Info(L"  media type : %d", mediaType);
  log_.Info(L"  size : (%d, %d), dar : (%d, %d), interlace flag : %d", static_cast<INT>(description.width),
            static_cast<INT>(description.height), static_cast<INT>(description.aspectX),
            static_cast<INT>(description.aspectY), static_cast<INT>(description.interlaceFlags));
  log_.Info(L"  avg_time_per_frame : %I64d", description.avgFrameDuration);
  log_.Info(L"  bitrate : %d", static_cast<INT>(description.bitrate));
  // Kept for ResetForSplit, which passes them to this method again for the next file; a type of 0
  // there means the run has no video.
  videoType_ = mediaType;
  video_ = description;
  const HRESULT added = handle_ ? api_->addVideo(handle_, 0, &info) : E_UNEXPECTED;
  if (FAILED(added)) log_.Error(L"ZemMuxerAddVideoStream() error : %08x", static_cast<UINT>(added));
  return added;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::AddDemuxAudioInfo(INT mediaType, const void* audio) noexcept try {
  log_.Info(L"CPaxMp4Multiplexer::AddDemuxAudioInfo()");
  if (!audio) return E_POINTER;
  const RemuxAudioInfo description = *static_cast<const RemuxAudioInfo*>(audio);
  // The media type takes no part in this conversion; it is only logged and kept for the next
  // split.
  const tagZemAudioStreamInfo info = RemuxZemAudioInfo(description);
  log_.Info(L"  media type : %d", mediaType);
  log_.Info(L"  channel : %d, samples_per_sec : %d, bits_per_sample : %d", static_cast<INT>(description.channels),
            static_cast<INT>(description.samplesPerSec), static_cast<INT>(description.bitsPerSample));
  log_.Info(L"  avg_bytes_per_sec : %d", static_cast<INT>(description.avgBytesPerSec));
  audioType_ = mediaType;
  audio_ = description;
  const HRESULT added = handle_ ? api_->addAudio(handle_, 0, &info) : E_UNEXPECTED;
  if (FAILED(added)) log_.Error(L"ZemMuxerAddAudioStream() error : %08x", static_cast<UINT>(added));
  return added;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The last argument is not used.
HRESULT CPaxMp4Multiplexer::SetVideoEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length, UINT) noexcept
    try {
  if (!sample) return E_POINTER;
  return Put(true, *sample, data, length);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::SetAudioEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length) noexcept try {
  if (!sample) return E_POINTER;
  return Put(false, *sample, data, length);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Hands one unit to the library, waiting while its queue is full. S_FALSE, which is 1, means the
// unit was left out and the run may go on; a failure kept in status_ ends the file for all later
// units.
HRESULT CPaxMp4Multiplexer::Put(bool video, const SAMPLE_INFO& sample, const BYTE* data, UINT length) {
  if (sample.rtStart < 0) return 1;
  // May hold a failure the callback reported since the last unit, so that one surfaces here.
  if (const HRESULT status = status_; FAILED(status)) return status;
  if (!handle_) return TESK_REMUX_E_MUXER_REFUSED;
  tagZemMediaSample zem = RemuxZemSample(video, sample.rtStart, data, length);
  // The library's times are the run's divided by 300, so 600 becomes 2. The field has 32 bits, and
  // a larger value is held at the maximum instead of wrapping.
  if (sample.bShownFromValid && sample.rtShownFrom > 0)
    zem.ShownFrom = static_cast<std::uint32_t>(std::min<std::int64_t>(sample.rtShownFrom / 300, UINT32_MAX));
  const auto put = video ? api_->putVideo : api_->putAudio;
  auto since = std::chrono::steady_clock::now();
  HRESULT result = put(handle_, 0, &zem);
  // E_OUTOFMEMORY is taken as a full queue, and the same unit is offered again about every
  // millisecond. Without a stop event the comma expression sleeps and yields false, so only the
  // library's answer ends the loop.
  while (result == E_OUTOFMEMORY) {
    // The queue is full while the writer catches up; a stopped run does
    // not wait for it.
    if (stop_ ? stop_->Wait(1) == WAIT_OBJECT_0 : (std::this_thread::sleep_for(std::chrono::milliseconds(1)), false))
      return E_ABORT;
    if (std::chrono::steady_clock::now() - since > FULL_QUEUE_WARNING) {
      if (video)
        log_.Warn(L"ZemMuxerPutVideoData too slow. (PTS : %I64d)", sample.rtStart);
      else
        log_.Warn(L"ZemMuxerPutAudioData too slow. (PTS : %I64d)", sample.rtStart);
      // Restarted so that the warning comes once per interval: a stall of 150 seconds logs two,
      // not one per retry.
      since = std::chrono::steady_clock::now();
    }
    result = put(handle_, 0, &zem);
  }
  // The library refuses a unit it cannot read or whose time goes back, and
  // goes on with the next.
  if (result == E_INVALIDARG) {
    log_.Warn(L"%s unit left out, PTS : %I64d", video ? L"ZemMuxerPutVideoData" : L"ZemMuxerPutAudioData", zem.Pts);
    return S_FALSE;
  }
  // Sent only after the unit was accepted and only when the time changed, which spares a library
  // call per unit. The lower bound of 1 matters for small times: 299 / 300 would give 0.
  if (SUCCEEDED(result) && sample.bShownUntilValid && sample.rtShownUntil != shownUntil_) {
    // The file ends where the run stops showing, hiding the references
    // written past it.
    const HRESULT ended = api_->setShownUntil(handle_, std::max<std::int64_t>(sample.rtShownUntil / 300, 1));
    if (FAILED(ended)) {
      log_.Error(L"ZemMuxerSetShownUntil() error : %08x", static_cast<UINT>(ended));
      // status_ gets the translated code while this call returns the library's own, so later units
      // are refused with a different value than this one.
      status_ = RemuxZemCode(ended);
      return ended;
    }
    shownUntil_ = sample.rtShownUntil;
  }
  if (FAILED(result)) {
    if (video)
      log_.Error(L"ZemMuxerPutVideoData() error : %08x, PTS : %I64d\n", static_cast<UINT>(result), zem.Pts);
    else
      log_.Error(L"ZemMuxerPutAudioData() error : %08x, PTS : %I64d\n", static_cast<UINT>(result), zem.Pts);
    status_ = RemuxZemCode(result);
  }
  return result;
}

HRESULT CPaxMp4Multiplexer::Start() noexcept try { return handle_ ? api_->start(handle_) : E_UNEXPECTED; } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::Close() noexcept try { return CloseFile(false); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::Abandon() noexcept try {
  (void)CloseFile(true);  // an abandoned file is removed however its close went
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CPaxMp4Multiplexer::CloseFile(bool abandoned) {
  // The descriptor belongs to the file being closed. Clearing the failed flag as well lets the
  // next size query try the next file.
  CloseSizeHandle();
  sizeHandleFailed_ = false;
  // Makes a second close, or one before any Open, a success without effect.
  if (!handle_) return S_OK;
  HRESULT result = S_OK;
  if (const HRESULT flushed = api_->flush(handle_); FAILED(flushed)) {
    log_.Error(L"ZemMuxerFlush() error : %08x", static_cast<UINT>(flushed));
    result = RemuxZemCode(flushed);
  }
  // The close runs even after a failed flush, so that the handle is released; if both fail, the
  // close's code is returned.
  if (const HRESULT closed = api_->close(handle_); FAILED(closed)) {
    log_.Error(L"ZemMuxerClose() error : %08x", static_cast<UINT>(closed));
    result = RemuxZemCode(closed);
  }
  handle_ = nullptr;
  // Only a finished file takes its name.
  if (abandoned || FAILED(result) || FAILED(status_.load()))
    prepared_.Discard(log_.Get());
  else if (const HRESULT named = prepared_.Keep(log_.Get()); FAILED(named))
    result = named;
  return result;
}

// Ends the current file and starts the next with the same settings and streams. A failed close
// returns at once and opens no new file.
HRESULT CPaxMp4Multiplexer::ResetForSplit() noexcept {
  if (const HRESULT closed = Close(); FAILED(closed)) return closed;
  // Open assigns container_ from the pointer it receives, so it is given a copy.
  const TeskMp4ContainerParam container = container_;
  // Open stores the number it is given, so the sequence grows with each split: 3, then 4, then 5.
  if (const HRESULT opened = Open(basePath_.c_str(), sequence_ + 1, overwrite_, &container); FAILED(opened))
    return opened;
  HRESULT added = videoType_ ? AddDemuxVideoInfo(videoType_, &video_) : S_OK;
  if (SUCCEEDED(added) && audioType_) added = AddDemuxAudioInfo(audioType_, &audio_);
  if (FAILED(added)) {
    (void)Abandon();  // a file without all the streams of the run is not kept; it answers S_OK
    return added;
  }
  return Start();
}

// Answers 0 for any failure. The descriptor is opened on the first query and used until CloseFile,
// and a failed open is remembered so that repeated queries do not try it again for the same file.
std::int64_t CPaxMp4Multiplexer::GetCurrentOutputFileSize() noexcept try {
  if (sizeHandle_ < 0 && !sizeHandleFailed_) {
    // The file being written, under its hidden name until it is finished.
    sizeHandle_ = ::open(platform::PathFromWide(prepared_.WritePath()).c_str(), O_RDONLY | O_CLOEXEC);
    if (sizeHandle_ < 0) {
      sizeHandleFailed_ = true;
      return 0;
    }
  }
  if (sizeHandle_ < 0) return 0;
  struct stat status {};
  return ::fstat(sizeHandle_, &status) == 0 ? static_cast<std::int64_t>(status.st_size) : 0;
} catch (...) {
  return 0;
}

void CPaxMp4Multiplexer::CloseSizeHandle() {
  if (sizeHandle_ >= 0) ::close(sizeHandle_);
  sizeHandle_ = -1;
}

// Gives the name the finished file will have, even while the data still goes to the hidden one.
HRESULT CPaxMp4Multiplexer::GetCurrentOutputFilePath(const wchar_t** path) noexcept try {
  if (!path) return E_POINTER;
  *path = prepared_.Path().c_str();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CPaxMp4Multiplexer::GetResultOutputFileCount() noexcept { return static_cast<INT>(results_.size()); }

// The string belongs to results_, so the pointer lasts no longer than this object.
HRESULT CPaxMp4Multiplexer::GetResultOutputFilePath(INT index, const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  if (index < 0 || static_cast<std::size_t>(index) >= results_.size()) return E_INVALIDARG;
  *path = results_[static_cast<std::size_t>(index)].c_str();
  return S_OK;
}

// The library's status reports arrive here. Those that LogZemMuxerStatus judges a failure are
// translated and stored in status_, where the next Put or CloseFile finds them; a later failure
// replaces an earlier one.
int CPaxMp4Multiplexer::ZemmuxCallback(void* context, std::int32_t status, std::uint64_t value) {
  auto* self = static_cast<CPaxMp4Multiplexer*>(context);
  if (const std::optional<HRESULT> failure = LogZemMuxerStatus(self->log_, status, value))
    self->status_.exchange(RemuxZemCode(*failure));
  return 1;
}
