/*
 * Controls one remux job from the caller's side: it reads the job, opens the sources, starts the
 * remux thread and stops it. Start does the setup under control_ and launches the thread only if
 * no stop came in meanwhile. Stop raises stopRequests_ before it waits for that lock, which is how
 * it reaches a Start still in progress. The result list and the activity time have locks of their
 * own, so they can be read or updated while control_ is held.
 */
#include "JovExEncode/remuxprocess/CRemuxProcess.h"

#include "JovExEncode/encodersetup/OutputPath.h"
#include "JovExEncode/encodesource/SourceFiles.h"
#include "TeskDBRegisterJobInfo.h"
#include "TeskEncodeResult.h"
#include "common/TeskRovaLoggerHelper.h"
#include "platform/ui/MessageBridge.h"

CRemuxProcess::CRemuxProcess(ITeskLogger* logger, ITeskDBEncoderSetting* preset, ITeskDBRegisterJobInfo* job,
                             UINT readerOpenFlags, VolumeProbe volume)
    : log_(logger), preset_(preset), job_(job), readerOpenFlags_(readerOpenFlags), volume_(volume) {}

CRemuxProcess::~CRemuxProcess() {
  // The remux thread must be joined first, since it uses objects of the library released next.
  Stop();
  // Every object of the engine's library is gone before the library.
  engine_.reset();
}

HRESULT CRemuxProcess::Init() {
  if (!preset_ || !job_) return E_POINTER;
  if (log_.Get()) {
    if (const HRESULT made = CreateRovaLoggerHelperOverTeskLogger(log_.Get(), mediaLogger_.ReleaseAndGetAddressOf());
        FAILED(made))
      return made;
  }
  return UpdateActivityTime();
}

HRESULT CRemuxProcess::Start(HWND progressWindow) {
  const std::lock_guard guard(control_);
  log_.Info(L"CRemuxProcess::Start()");
  UpdateActivityTime();
  StopLocked();
  // Counted before SetUp takes its own count, so a stop that falls between the two is still caught
  // by the check after SetUp.
  const unsigned stops = stopRequests_.load();
  window_ = progressWindow;
  {
    const std::lock_guard results(resultLock_);
    resultFiles_.clear();
  }
  HRESULT hr = SetUp();
  if (SUCCEEDED(hr) && StopRequestedSince(stops)) hr = E_ABORT;
  if (SUCCEEDED(hr)) {
    // A Stop arriving just before this reset is not lost: it waits for control_ and then
    // StopLocked sets the event again.
    stopEvent_.Reset();
    thread_ = std::thread(&CRemuxProcess::RemuxThread, this);
    return hr;
  }
  log_.Error(L"start error : %08x", static_cast<UINT>(hr));
  // A failed start posts only a status, no WM_ENCODE_FINISHED. It must be posted before StopLocked
  // clears the window.
  if (hr == E_ABORT)
    Post(WM_ENCODE_STATUS, EncodeStatus_Cancelled, E_ABORT);
  else
    Post(WM_ENCODE_STATUS, EncodeStatus_Error, hr);
  StopLocked();
  return hr;
}

HRESULT CRemuxProcess::SetUp() {
  const unsigned stops = stopRequests_.load();
  log_.Info(L"PrepareSourceFile()");
  HRESULT hr = PrepareSourceFile();
  if (FAILED(hr)) return hr;
  if (StopRequestedSince(stops)) return E_ABORT;
  log_.Info(L"LoadSourceFile()");
  hr = LoadSourceFile();
  if (FAILED(hr)) return hr;
  if (StopRequestedSince(stops)) return E_ABORT;
  log_.Info(L"PrepareRemux()");
  return PrepareRemux();
}

HRESULT CRemuxProcess::PrepareSourceFile() {
  EncodeSourceList read;
  // A job without sources is refused here with E_FAIL, not with the encode
  // process's missing-path code.
  if (FAILED(ReadJobSources(job_.Get(), log_.Get(), &read))) return E_FAIL;
  const HRESULT hr = GetOutputPath(job_.Get(), log_.Get(), volume_, &outputPath_, &overwrite_);
  if (FAILED(hr)) return OutputPathFailure(hr);
  sources_.clear();
  for (const auto& source : read) sources_.push_back({source->path, source->in, source->out});
  return S_OK;
}

HRESULT CRemuxProcess::LoadSourceFile() {
  // The source stage of the encode process fills unset IN and OUT from the
  // file (its video's length before its audio's) and drops what cannot be read.
  EncodeSourceList sources;
  for (const RemuxSection& source : sources_) {
    auto info = std::make_shared<_SOURCE_INFO>();
    info->path = source.path;
    info->in = source.in;
    info->out = source.out;
    sources.push_back(std::move(info));
  }
  LoadedSourceFormats formats;
  if (const HRESULT hr = LoadSourceFiles(sources, readerOpenFlags_, log_.Get(), mediaLogger_.Get(), &formats);
      FAILED(hr))
    return hr;
  sources_.clear();
  // Rebuilt from the loaded list because sources may have been dropped and times filled in. A
  // source whose OUT stayed -1 would give no section.
  for (const auto& source : sources) sources_.push_back({source->path, source->in, source->out});
  return S_OK;
}

HRESULT CRemuxProcess::Stop() {
  ++stopRequests_;
  stopEvent_.Set();
  const std::lock_guard guard(control_);
  StopLocked();
  return S_OK;
}

// The caller holds control_ and is not the remux thread, which cannot join itself. The window is
// cleared only after the join, so the thread's last messages still reach it.
void CRemuxProcess::StopLocked() {
  if (thread_.joinable()) {
    stopEvent_.Set();
    thread_.join();
  }
  window_ = nullptr;
}

HRESULT CRemuxProcess::UpdateActivityTime() {
  const std::lock_guard guard(activityLock_);
  activityTime_ = std::chrono::system_clock::now();
  return S_OK;
}

HRESULT CRemuxProcess::GetResultFiles(std::vector<std::wstring>* files) {
  if (!files) return E_POINTER;
  // During a run this gives the files of the sections done so far; after a failed or cancelled run
  // the list is empty.
  const std::lock_guard guard(resultLock_);
  *files = resultFiles_;
  return S_OK;
}

void CRemuxProcess::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  platform::ui::PostMessage(window_.load(), message, wParam, lParam);
}

HRESULT CreateRemuxProcess(ICodingProcess** out, ITeskLogger* logger, ITeskDBEncoderSetting* preset,
                           ITeskDBRegisterJobInfo* job, INT readerOpenFlags, VolumeProbe volume) {
  return platform::CreateComObject<CRemuxProcess, ICodingProcess>(
      out, [](CRemuxProcess& process) { return process.Init(); }, logger, preset, job,
      static_cast<UINT>(readerOpenFlags), volume);
}
