/*
 * Runs an encode job in two stages: Start does the set-up on its caller's thread under control_,
 * then hands the sources and the destination to the encode thread. Stop signals first and takes
 * control_ afterwards, so it can interrupt a set-up that still holds the lock. StopLocked joins
 * the thread, which is what makes it possible to reuse the members for another Start. The encode
 * thread must not take control_, or that join would never return.
 */
#include "JovExEncode/encodeprocess/CEncodeProcess.h"

#include <utility>

#include "JovExEncode/encodersetup/OutputPath.h"
#include "TeskEncodeResult.h"
#include "common/TeskRovaLoggerHelper.h"
#include "platform/ui/MessageBridge.h"

CEncodeProcess::CEncodeProcess(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job,
                               UINT readerOpenFlags, VolumeProbe volume)
    : log_(logger), preset_(preset), job_(job), readerOpenFlags_(readerOpenFlags), volume_(volume) {}

// The encode thread works on this object's members, so it has to be joined before they are
// destroyed.
CEncodeProcess::~CEncodeProcess() { Stop(); }

HRESULT CEncodeProcess::Init() {
  if (!preset_ || !job_) return E_POINTER;
  // Without a logger the media libraries log nothing either.
  if (log_.Get()) {
    if (const HRESULT made = CreateRovaLoggerHelperOverTeskLogger(log_.Get(), mediaLogger_.ReleaseAndGetAddressOf());
        FAILED(made))
      return made;
  }
  return UpdateActivityTime();
}

HRESULT CEncodeProcess::Start(HWND progressWindow) {
  const std::lock_guard guard(control_);
  log_.Info(L"CEncodeProcess::Start()");
  UpdateActivityTime();
  // An earlier run is joined here, before SetUp rewrites the sources and the destination it was
  // using.
  StopLocked();
  const unsigned stops = stopRequests_.load();
  window_ = progressWindow;
  {
    const std::lock_guard results(resultLock_);
    resultFiles_.clear();
  }

  HRESULT hr = SetUp();
  // SetUp takes its own, later snapshot of the counter; a Stop that falls between the two
  // snapshots is caught here.
  if (SUCCEEDED(hr) && StopRequestedSince(stops)) hr = E_ABORT;
  if (SUCCEEDED(hr)) {
    // A Stop arriving after the check above may have its signal wiped by this reset. It then waits
    // for control_, and StopLocked sets the event again once the thread exists.
    stopEvent_.Reset();
    encodeThread_ = std::thread(&CEncodeProcess::EncodeThread, this);
    return hr;
  }
  log_.Error(L"start error : %08x", static_cast<UINT>(hr));
  if (hr == E_ABORT)
    Post(WM_ENCODE_STATUS, EncodeStatus_Cancelled, E_ABORT);
  else
    Post(WM_ENCODE_STATUS, EncodeStatus_Error, hr);
  // Comes after the status is posted, because it clears window_. A failed start sends no
  // WM_ENCODE_FINISHED, since the thread that posts it was not started.
  StopLocked();
  return hr;
}

HRESULT CEncodeProcess::SetUp() {
  const unsigned stops = stopRequests_.load();
  log_.Info(L"PrepareSourceFile()");
  HRESULT hr = PrepareSourceFile();
  if (FAILED(hr)) return hr;
  if (StopRequestedSince(stops)) return E_ABORT;

  log_.Info(L"LoadSourceFile()");
  formats_ = {};
  hr = LoadSourceFiles(sources_, readerOpenFlags_, log_.Get(), mediaLogger_.Get(), &formats_);
  if (FAILED(hr)) return hr;
  if (StopRequestedSince(stops)) return E_ABORT;

  log_.Info(L"PrepareEncoder()");
  destination_ = {};
  EncoderSetupInput input;
  input.logger = log_.Get();
  input.mediaLogger = mediaLogger_.Get();
  input.preset = preset_.Get();
  input.job = job_.Get();
  input.volume = &volume_;
  input.sources = &sources_;
  input.firstVideo = &formats_.firstVideo;
  input.firstAudio = formats_.firstAudio.Get();
  // The engines go into a member declared before destination_, so they are destroyed after it.
  return PrepareEncoder(input, destination_, loadedEngines_);
}

HRESULT CEncodeProcess::PrepareSourceFile() {
  // Path and overwrite flag are dropped at the end: the call is made here for its checks alone.
  if (const HRESULT read = ReadJobSources(job_.Get(), log_.Get(), &sources_); FAILED(read)) return read;
  // The destination's checks run before any source is opened.
  std::wstring path;
  INT overwrite = 0;
  // The check's own code tells the user what is wrong: a full volume, a
  // folder that takes no file.
  if (const HRESULT checked = GetOutputPath(job_.Get(), log_.Get(), volume_, &path, &overwrite); FAILED(checked)) {
    log_.Error(L"output file not set");
    return checked;
  }
  return S_OK;
}

HRESULT CEncodeProcess::Stop() {
  // Raised before the lock is taken, so that a Start in progress sees it at its next check and
  // gives up.
  ++stopRequests_;
  // Ends a wait of the run at once, also while Start still holds control_.
  stopEvent_.Set();
  const std::lock_guard guard(control_);
  StopLocked();
  return S_OK;
}

void CEncodeProcess::StopLocked() {
  log_.Info(L"CEncodeProcess::Stop()");
  // A thread that has already run to its end is still joinable until it is joined, so this also
  // tidies up after a finished run.
  if (encodeThread_.joinable()) {
    stopEvent_.Set();
    encodeThread_.join();
  }
  // Cleared only after the join, so that the last messages of the run still reach the window.
  window_ = nullptr;
}

HRESULT CEncodeProcess::UpdateActivityTime() {
  const std::lock_guard guard(activityLock_);
  activityTime_ = std::chrono::system_clock::now();
  return S_OK;
}

std::chrono::system_clock::time_point CEncodeProcess::ActivityTime() {
  const std::lock_guard guard(activityLock_);
  return activityTime_;
}

// The list is empty from Start until the run has ended well. The encode thread stores it after
// posting EncodeStatus_Finished but before WM_ENCODE_FINISHED, so the latter is the message to
// read it on.
HRESULT CEncodeProcess::GetResultFiles(std::vector<std::wstring>* files) {
  if (!files) return E_POINTER;
  const std::lock_guard guard(resultLock_);
  *files = resultFiles_;
  return S_OK;
}

void CEncodeProcess::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  // A window that is gone takes nothing; the run goes on.
  platform::ui::PostMessage(window_.load(), message, wParam, lParam);
}

HRESULT CreateEncodeProcess(ICodingProcess** out, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                            ITeskDBRegisterJobInfo* job, INT readerOpenFlags, VolumeProbe volume) {
  return platform::CreateComObject<CEncodeProcess, ICodingProcess>(
      out, [](CEncodeProcess& process) { return process.Init(); }, logger, preset, job,
      static_cast<UINT>(readerOpenFlags), volume);
}
