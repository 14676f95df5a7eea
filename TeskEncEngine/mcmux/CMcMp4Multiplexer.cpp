/*
 * Supplies the MP4 side of CMcMultiplexerBase through the SDK's mp4Mux calls. NewSdkMultiplexer
 * makes the handle that the stream, done and free hooks then work on. With fast start,
 * totalBytes_, the count of pushed bytes, replaces the writer's size for size queries, the free
 * space check and the progress. CloseWithProgress and Abandon both end in CloseLocked under lock_,
 * and its last argument tells whether the file is given up.
 */
#include "TeskEncEngine/mcmux/CMcMp4Multiplexer.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "TeskEncEngine/mcmux/McMuxRecords.h"
#include "TeskEncEngine/mcmux/Mp4CloseProgress.h"
#include "TeskEncodeResult.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

namespace {

// Added to the pushed bytes in CheckFreeSpace: with 5 GiB pushed, 6 GiB must be free.
constexpr INT64 kFastStartReserve = 0x40000000;

// "/a/b.mp4" gives "/a" and "b.mp4" gives "."; "/b.mp4" gives "/", because a slash at position 0
// is kept instead of leaving an empty name.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

HRESULT CMcMp4Multiplexer::CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                          INT overwrite, const TeskMp4ContainerParam* container) {
  return platform::CreateComObject<CMcMp4Multiplexer, ITeskMultiplexer>(
      out, [&](CMcMp4Multiplexer& object) { return object.Init(path, overwrite, container); }, logger);
}

CMcMp4Multiplexer::CMcMp4Multiplexer(ITeskLogger* logger, std::shared_ptr<PollingClock> clock, VolumeProbe probe)
    : CMcMultiplexerBase(logger, L"CMcMp4Multiplexer", std::move(clock)), probe_(probe) {}

// A file its owner let go without closing it was not finished.
CMcMp4Multiplexer::~CMcMp4Multiplexer() { Abandon(); }

// A null container is accepted here and only leaves hasContainer_ false.
HRESULT CMcMp4Multiplexer::Init(const wchar_t* path, INT overwrite, const TeskMp4ContainerParam* container) {
  if (const HRESULT common = InitCommon(path, overwrite); FAILED(common)) return common;
  if (container) {
    container_ = *container;
    // An empty text stands for no folder given; PrepareWorkFolder then takes the output file's own
    // folder.
    workFolder_ = container->pWorkFolderPath ? container->pWorkFolderPath : L"";
    // The record's pointer is the caller's; the kept copy points at our own text.
    container_.pWorkFolderPath = workFolder_.c_str();
    hasContainer_ = true;
  }
  return S_OK;
}

// ITeskMultiplexer4 is a second base, so the cast is needed to return the address of that
// subobject.
void* CMcMp4Multiplexer::FindInterface(REFIID iid) noexcept {
  if (iid == platform::IidOf<ITeskMultiplexer4>()) return static_cast<ITeskMultiplexer4*>(this);
  return CMcMultiplexerBase::FindInterface(iid);
}

HRESULT CMcMp4Multiplexer::PrepareWorkFolder() {
  const std::wstring folder = workFolder_.empty() ? FolderOf(CurrentPath()) : workFolder_;
  // Kept in a member because settings_.workFolder points into this string.
  workFolderUtf8_ = platform::WideToUtf8(folder);
  // Without fast start nothing is created or checked on disk.
  if (!fastStart_) return S_OK;
  const std::filesystem::path name = platform::PathFromWide(folder);
  std::error_code error;
  std::filesystem::create_directories(name, error);
  // EEXIST is let through, since the directory test below decides whether what exists is usable.
  if (error && error.value() != EEXIST) {
    log_.Error(L"The work folder create error - %d, %s", error.value(), folder.c_str());
    return TESK_E_CREATE_FOLDER;
  }
  if (!std::filesystem::is_directory(name, error)) {
    log_.Error(L"The work folder could not be accessed. : %s", folder.c_str());
    return TESK_E_INVALID_PARAMETER;
  }
  return S_OK;
}

HRESULT CMcMp4Multiplexer::NewSdkMultiplexer() {
  // The defaults come first, as they would overwrite the fields set below.
  mp4MuxDefaults(&settings_, 0);
  settings_.syncMode = 2;
  // Must be settled before PrepareWorkFolder, which reads it.
  fastStart_ = container_.bFastStartMoov != 0;
  settings_.fastStart = fastStart_ ? 1 : 0;
  totalBytes_ = 0;
  if (const HRESULT folder = PrepareWorkFolder(); FAILED(folder)) return folder;
  settings_.workFolder = fastStart_ ? workFolderUtf8_.c_str() : nullptr;
  if (const int checked = mp4MuxChkSettings(Callbacks(), &settings_, 0, 0); checked != 0) {
    log_.Error(L"mp4MuxChkSettings error - ret : %d", checked);
    return TESK_E_INVALID_PARAMETER;
  }
  handle_ = mp4MuxNew(Callbacks(), 0, &settings_);
  if (!handle_) {
    log_.Error(L"mp4MuxNew error");
    return TESK_E_INVALID_PARAMETER;
  }
  return S_OK;
}

int CMcMp4Multiplexer::InitSdkStream(platform::codecsdk::BufferStream* output) {
  return mp4MuxInitStream(handle_, 0, output);
}

// The SDK gets the read side of the stream's FIFO, so the FIFO has to live as long as the handle
// uses it.
HRESULT CMcMp4Multiplexer::AddSdkStream(bool video, TeskCodecType codec, FifoBuf* fifo) {
  const platform::codecsdk::Mp4MuxStreamSettings settings = Mp4StreamSettings(video, codec);
  if (const int added = mp4MuxAddStream(handle_, &settings, &fifo->read); added != 0) {
    if (video)
      log_.Error(L"mp4MuxAddStream (video) error - ret : %d", added);
    else
      log_.Error(L"mp4MuxAddStream (audio) error - ret : %d", added);
    return TESK_E_INVALID_PARAMETER;
  }
  return S_OK;
}

int CMcMp4Multiplexer::SdkDone() { return mp4MuxDone(handle_, 0); }

void CMcMp4Multiplexer::SdkFree() {
  mp4MuxFree(handle_);
  // Cleared so that HasSdkMultiplexer answers false and a later close skips mp4MuxDone.
  handle_ = nullptr;
}

HRESULT CMcMp4Multiplexer::Close() noexcept { return CloseWithProgress(0, nullptr, nullptr); }

INT64 CMcMp4Multiplexer::GetCurrentOutputFileSize() noexcept try {
  const std::lock_guard guard(lock_);
  if (!HasWriterLocked()) return 0;
  // Multiplying first keeps the extra percent in integer arithmetic: 200 bytes pushed give 202,
  // whereas 101 / 100 alone would be 1.
  return fastStart_ ? totalBytes_ * 101 / 100 : WriterSizeLocked();
} catch (...) {
  return 0;
}

// Enough space gives S_OK. Too little space or a missing folder gives an error with skip set, and
// the caller then gives the file up.
HRESULT CMcMp4Multiplexer::CheckFreeSpace(bool& skip) {
  const std::wstring folder = FolderOf(CurrentPath());
  const std::filesystem::path name = platform::PathFromWide(folder);
  skip = false;
  if (const auto available = probe_.AvailableBytes(name)) {
    if (*available >= static_cast<std::uint64_t>(totalBytes_ + kFastStartReserve)) return S_OK;
    log_.Error(L"Not enough free space to generate mp4. - %s", PathForLog(CurrentPath().c_str()).c_str());
    skip = true;
    return TESK_E_DISK_FULL;
  }
  struct stat info {};
  // The free space is unknown but the folder exists: S_FALSE is a success code and skip stays
  // false, so the finishing still runs.
  if (::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return S_FALSE;
  log_.Error(L"Target folder couldn't be found (err : %d) %s", errno, folder.c_str());
  skip = true;
  return TESK_E_WRITE_FILE;
}

// Progress runs only around the blocking mp4MuxDone call. The caller holds lock_ throughout, so
// other threads asking for the file size wait until it ends.
int CMcMp4Multiplexer::DoneWithProgress(TeskCloseProgressCallback callback, void* context) {
  Mp4CloseProgress progress(log_, WritingPath(), totalBytes_, callback, context,
                            [this](const wchar_t* text) { SetWatchdog(text); });
  progress.Start();
  const int done = mp4MuxDone(handle_, 0);
  progress.Finish();
  return done;
}

HRESULT CMcMp4Multiplexer::CloseWithProgress(INT abort, TeskCloseProgressCallback callback, void* context) noexcept
    try {
  log_.Info(L"CMcMp4Multiplexer::Close() begin");
  HRESULT result = S_OK;
  bool abandoned = false;
  {
    const std::lock_guard guard(lock_);
    // A file that received no data is not finished by the SDK; it goes straight to CloseLocked.
    const bool wroteSomething = fastStart_ ? totalBytes_ > 0 : WriterSizeLocked() > 0;
    if (handle_ && HasWriterLocked() && wroteSomething) {
      SetWatchdog(L"mp4MuxDone()");
      int done = 0;
      if (!fastStart_) {
        done = mp4MuxDone(handle_, 0);
      } else if (abort) {
        abandoned = true;
      } else {
        bool skip = false;
        result = CheckFreeSpace(skip);
        abandoned = skip;
        if (!skip) done = DoneWithProgress(callback, context);
      }
      if (done != 0) {
        log_.Error(L"mp4MuxDone error - ret : %d", done);
        // Replaces whatever CheckFreeSpace answered, so an SDK failure is what CloseLocked
        // receives.
        result = TESK_E_MUXER_REFUSED;
      }
    }
    result = CloseLocked(false, result, abandoned);
    // Cleared only after the branches above have used it; NewSdkMultiplexer sets it again from the
    // container.
    fastStart_ = false;
  }
  log_.Info(L"CMcMp4Multiplexer::Close() end");
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Makes no mp4MuxDone call of its own. The destructor runs this too, so it must also work after a
// Close.
HRESULT CMcMp4Multiplexer::Abandon() noexcept try {
  const std::lock_guard guard(lock_);
  (void)CloseLocked(false, S_OK, true);  // an abandoned file is removed however its close went
  fastStart_ = false;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMcMp4Multiplexer::GetWorkFolderPath(const wchar_t** path) noexcept {
  if (!path) return E_POINTER;
  // Reports only a folder named in the container, so S_FALSE comes back even when the output's own
  // folder serves as work folder. Otherwise the pointer refers to this object's string and must
  // not be used after its release.
  if (workFolder_.empty()) {
    *path = nullptr;
    return S_FALSE;
  }
  *path = workFolder_.c_str();
  return S_OK;
}
