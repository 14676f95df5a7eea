/*
 * Takes the importers' reports on their own threads, keeps the run state under one lock and passes
 * the news to the window as messages. Update and done reports only note their run's generation and
 * set an event; ThreadMain wakes on it and compares the generation once more before posting, so a
 * run ended in between posts nothing. Clip status reports bypass the thread: the callback posts
 * them itself and the window collects the clip with TakeStatusClip. BeginRun has to come before
 * the importers' checks start, because its ticket is what ties each report to a run.
 */
#include "YolFileBrowser/importers/CImporterNotifyManager.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "YolFileBrowser/importers/ImporterMessages.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

CImporterNotifyManager::CImporterNotifyManager(IJovLogWriter* log, HWND window, DWORD updateCycleRestMs)
    : log_(log), window_(window), updateCycleRestMs_(updateCycleRestMs) {}

// stop_ is a manual-reset event, so once set it ends whichever wait the thread is in and the ones
// after it. The join must come before the members go, since the thread uses them until it returns.
CImporterNotifyManager::~CImporterNotifyManager() {
  stop_.Set();
  if (thread_.joinable()) thread_.join();
}

// A thread that has returned is still joinable, and only the destructor joins it, so a manager
// never starts a second one.
HRESULT CImporterNotifyManager::Start() {
  if (thread_.joinable()) return S_FALSE;
  try {
    thread_ = std::thread([this] { ThreadMain(); });
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::system_error&) {
    return E_FAIL;
  }
  return S_OK;
}

// EndRun enters lock_ again while it is held here, so the lock must admit its own thread twice.
// The first call raises generation_ from 0 to 1 and the ticket carries 1; the next EndRun makes it
// 2, and reports with that ticket no longer count.
void* CImporterNotifyManager::BeginRun(LONG importerCount) {
  CAutoLock held(&lock_);
  EndRun();
  runningCount_ = importerCount;
  // push_back on a deque leaves the addresses of the older elements valid, which the tickets
  // already handed out depend on; a vector could move them.
  runs_.push_back({this, generation_});
  return &runs_.back();
}

// statusClips_ is left alone: messages already posted for those clips may still reach the window,
// which then needs their references.
void CImporterNotifyManager::EndRun() {
  CAutoLock held(&lock_);
  ++generation_;
  runningCount_ = 0;
  finishedImporters_.clear();
  parsingText_.clear();
  update_.Reset();
  done_.Reset();
}

HRESULT CImporterNotifyManager::NotifyCallback(IYolImporter* importer, ULONG kind, const wchar_t* text, void* context) {
  if (const auto* run = static_cast<const RunTicket*>(context)) run->manager->OnNotify(*run, importer, kind, text);
  return 0;
}

void CImporterNotifyManager::OnNotify(const RunTicket& run, IYolImporter* importer, ULONG kind, const wchar_t* text) {
  switch (kind) {
    case CheckClipInfoNotify_Parsing: {
      const wchar_t* name = text ? text : L"";
      log_.Debug(L"CheckClipInfoNotifyCallback() - CheckClipInfoNotify_Parsing : %s", name);
      CAutoLock held(&lock_);
      if (IsCurrent(run)) parsingText_ = name;
      break;
    }
    case CheckClipInfoNotify_Update:
      OnUpdate(run, importer);
      break;
    case CheckClipInfoNotify_CheckDone:
      OnCheckDone(run, importer);
      break;
    case CheckClipInfoNotify_ClipStatusUpdate:
      OnClipStatusUpdate(run, text);
      break;
    default:
      break;
  }
}

void CImporterNotifyManager::OnUpdate(const RunTicket& run, IYolImporter* importer) {
  {
    CAutoLock held(&lock_);
    // The first check spares an ended run the commit. The run can still end while the importer
    // works without the lock, hence the second check before anything is signalled.
    if (!IsCurrent(run) || !importer) return;
  }
  log_.Info(L"CheckClipInfoNotifyCallback() - CheckClipInfoNotify_Update");
  // The importer is called without this lock, so that its commit never waits
  // for another importer's.
  const ULONG before = importer->GetClipCount();
  if (FAILED(importer->CommitCheck())) log_.Warn(L"CheckClipInfoNotifyCallback() - the importer's commit failed");
  const ULONG after = importer->GetClipCount();
  // Only an importer that had no clips and still has none is passed over. Counts of 0 to 2, 2 to 0
  // and 2 to 2 all signal, so the window also learns of a list that became empty.
  if (before == 0 && after == 0) return;

  CAutoLock held(&lock_);
  if (!IsCurrent(run)) return;
  updateGeneration_ = run.generation;
  update_.Set();
  log_.Debug(L"CheckClipInfoNotifyCallback() - Clip count changed - PostMessage(WM_CHECK_IMPORTER_CLIP_INFO_UPDATE)");
}

void CImporterNotifyManager::OnCheckDone(const RunTicket& run, IYolImporter* importer) {
  log_.Debug(L"CheckClipInfoNotifyCallback() - CheckClipInfoNotify_CheckDone");
  CAutoLock held(&lock_);
  if (!IsCurrent(run) || !importer) return;
  // An importer that reports its end twice must not end the others' checks.
  if (!finishedImporters_.insert(importer).second) {
    log_.Warn(L"CheckClipInfoNotifyCallback() - CheckClipInfoNotify_CheckDone reported again by one importer");
    return;
  }
  // The importer whose report brings the count to 0 signals the end: with three importers the
  // count goes 2, 1, 0. The count given to BeginRun must therefore match the number of importers
  // that will report.
  if (--runningCount_ != 0) return;
  parsingText_.clear();
  doneGeneration_ = run.generation;
  done_.Set();
  log_.Debug(L"CheckClipInfoNotifyCallback() - parse done - PostMessage(WM_CHECK_CLIP_DONE)");
}

void CImporterNotifyManager::OnClipStatusUpdate(const RunTicket& run, const wchar_t* text) {
  log_.Debug(L"CheckClipInfoNotifyCallback() - CheckClipInfoNotify_ClipStatusUpdate");
  // The text is the clip itself. The reference taken here keeps it alive
  // until the window has handled the message, however soon the importer
  // drops it.
  auto* object = reinterpret_cast<IUnknown*>(const_cast<wchar_t*>(text));
  platform::ComPtr<IYolClipInfo> clip = platform::QueryAs<IYolClipInfo>(object);
  if (!clip) return;

  CAutoLock held(&lock_);
  if (!IsCurrent(run)) return;
  // A clip already waiting for the window is shown in its state of then.
  if (std::find(statusClips_.begin(), statusClips_.end(), clip) != statusClips_.end()) return;
  // Posting comes before storing, so a failed post leaves no entry that would block the clip's
  // later reports. The window cannot look too early, because TakeStatusClip waits for the lock
  // held here.
  if (!platform::ui::PostMessage(window_, WM_CHECK_CLIP_STATUS_UPDATE, reinterpret_cast<WPARAM>(clip.Get()), 0)) return;
  statusClips_.push_back(std::move(clip));
}

// wParam is only compared as a number, never followed as a pointer, so an outdated value just
// finds nothing. Removing the entry lets the next report of the same clip post a new message.
platform::ComPtr<IYolClipInfo> CImporterNotifyManager::TakeStatusClip(WPARAM wParam) {
  CAutoLock held(&lock_);
  const auto found = std::find_if(statusClips_.begin(), statusClips_.end(),
                                  [&](const auto& clip) { return reinterpret_cast<WPARAM>(clip.Get()) == wParam; });
  if (found == statusClips_.end()) return nullptr;
  platform::ComPtr<IYolClipInfo> clip = std::move(*found);
  statusClips_.erase(found);
  return clip;
}

std::wstring CImporterNotifyManager::GetParsingFileName() const {
  CAutoLock held(&lock_);
  return parsingText_;
}

void CImporterNotifyManager::ThreadMain() {
  platform::SetCurrentThreadName(L"ImporterNotifyManageThread");
  log_.Info(L"ImporterNotifyManageThread start");
  // In this order: a stop wins over an update, an update over the end.
  platform::Event* const events[] = {&stop_, &update_, &done_};
  for (;;) {
    // The result is WAIT_OBJECT_0 plus the index in events: 1 is an update, 2 the end. A stop and
    // a failed wait both reach the last branch and end the thread.
    const DWORD woken = platform::WaitForMultipleEvents(events, false, INFINITE);
    if (woken == WAIT_OBJECT_0 + 1) {
      if (!RunUpdateCycle()) break;
    } else if (woken == WAIT_OBJECT_0 + 2) {
      PostDone();
    } else {
      break;
    }
  }
  log_.Info(L"ImporterNotifyManageThread end");
}

bool CImporterNotifyManager::RunUpdateCycle() {
  const ULONGLONG start = platform::GetTickCount64();
  {
    // Posting under the lock: once EndRun returns, nothing of the ended run
    // is posted any more.
    CAutoLock held(&lock_);
    // A dropped cycle returns true at once: the thread goes on, without a rest, as the window got
    // nothing to do.
    if (updateGeneration_ != generation_) return true;
    // The event stays set from the cycle before; without the reset the wait below would end before
    // the window had handled this message.
    handBack_.Reset();
    if (!platform::ui::PostMessage(window_, WM_CHECK_IMPORTER_CLIP_INFO_UPDATE, 0,
                                   reinterpret_cast<LPARAM>(&handBack_)))
      return true;
  }
  platform::Event* const waits[] = {&stop_, &handBack_};
  // The lock is free during this wait, so callbacks and the window's own calls are not held up
  // while it takes the clips.
  if (platform::WaitForMultipleEvents(waits, false, INFINITE) != WAIT_OBJECT_0 + 1) return false;
  log_.Debug(L"Time taken to process the clip with notification from the importer : %dms",
             static_cast<int>(platform::GetTickCount64() - start));
  // Resting on stop_ rather than sleeping lets the destructor cut the rest short.
  return stop_.Wait(updateCycleRestMs_) != WAIT_OBJECT_0;
}

// Neither message carries a hand-back event, so the thread does not wait for the window here.
// Holding the lock over both keeps EndRun from falling between them.
void CImporterNotifyManager::PostDone() {
  CAutoLock held(&lock_);
  if (doneGeneration_ != generation_) return;
  platform::ui::PostMessage(window_, WM_CHECK_IMPORTER_CLIP_INFO_UPDATE, 1, 0);
  platform::ui::PostMessage(window_, WM_CHECK_CLIP_DONE, 0, 0);
}
