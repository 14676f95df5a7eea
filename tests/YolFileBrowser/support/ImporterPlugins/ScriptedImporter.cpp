// A test importer whose check thread does what the test tells it, step by
// step, over the shared clip lists and publishing rule.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ScriptedImporterControl.h"
#include "YolImporter.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/importers/ImporterClipLists.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/Export.h"
#include "platform/com/OutValue.h"

namespace {

constexpr wchar_t kName[] = L"Scripted";
constexpr GUID kScriptedImporterId = platform::MakeGuid("5D0E6A41-8C3B-4E92-A7F4-1B6C9E2D8A30");

// Shared by all importers of this plug-in. It is atomic because clips are made on a check thread
// but may be released on another, while LiveClipCount reads it on its caller's thread.
std::atomic<LONG> liveClips{0};

// Counts in constructor and destructor, so a clip counts until its last reference goes, whoever
// holds that reference.
class CountedClip final : public CClipInfoEntry {
 public:
  CountedClip() { ++liveClips; }
  ~CountedClip() override { --liveClips; }
};

HRESULT MakeClip(LONG checkSum, const wchar_t* path, platform::ComPtr<IYolClipInfo>& clip) {
  IYolClipInfo* made = nullptr;
  const HRESULT hr =
      platform::CreateComObject<CountedClip>(&made, [](CountedClip& entry) { return entry.CreateAdditionalInfo(); });
  if (FAILED(hr)) return hr;
  // Adopt takes over the reference that CreateComObject gave, without adding one. From here the
  // smart pointer owns the clip, even when SetProjectPath fails below.
  clip = platform::ComPtr<IYolClipInfo>::Adopt(made);
  auto* entry = static_cast<CountedClip*>(made);
  entry->SetCheckSum(checkSum);
  return entry->SetProjectPath(path);
}

// Two locks divide the state: listLock_ guards lists_, while stepLock_ guards steps_, running_ and
// stopping_. The callback and its context have no lock; StartCheck sets them only after the old
// check thread is joined and before the new one starts.
class CScriptedImporter final : public platform::ComObject<IYolImporter, ITestScriptedImporter> {
 public:
  explicit CScriptedImporter(IJovLogWriter* log) : log_(log) {}
  // A std::thread destroyed while still joinable terminates the process, so the check thread is
  // joined first.
  ~CScriptedImporter() override { StopCheck(); }

  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    return platform::WriteOut(
        desc, {kName, kScriptedImporterId, 0, 0, L"Scripted Importer", L"Does what its test tells it."});
  }
  HRESULT ClearClips() noexcept override {
    CAutoLock held(&listLock_);
    lists_.Clear();
    return S_OK;
  }
  HRESULT RegisterClips(ULONG count, IYolClipInfo** clips) noexcept override {
    return platform::GuardResult([&] {
      CAutoLock held(&listLock_);
      lists_.Register(count, clips);
      return S_OK;
    });
  }
  HRESULT RemoveClip(IYolClipInfo* clip) noexcept override {
    CAutoLock held(&listLock_);
    lists_.Remove(clip);
    return S_OK;
  }
  ULONG GetClipCount() noexcept override {
    CAutoLock held(&listLock_);
    return lists_.PublishedCount();
  }
  HRESULT GetClip(ULONG index, IYolClipInfo** clip) noexcept override {
    CAutoLock held(&listLock_);
    return lists_.GetPublished(index, clip);
  }
  HRESULT StartCheck(CheckClipInfoNotifyCallback callback, void* context) noexcept override {
    return platform::GuardResult([&] {
      // Ends an earlier check first, since assigning to a std::thread that is still joinable
      // terminates the process.
      StopCheck();
      {
        CAutoLock held(&listLock_);
        lists_.BeginCheck();
      }
      callback_ = callback;
      context_ = context;
      // Held until thread_ is assigned: the new thread needs this lock for its first wait, so it
      // cannot look at the flags before they are set.
      std::lock_guard<std::mutex> held(stepLock_);
      stopping_ = false;
      running_ = true;
      thread_ = std::thread([this] { CheckThread(); });
      return S_OK;
    });
  }
  // May be called with no check running; join is then skipped. A thread that ended after
  // ScriptFinish is still joinable and is collected here. It must not be called on the check
  // thread, which cannot join itself.
  HRESULT StopCheck() noexcept override {
    {
      // Setting the flag under the lock keeps the check thread from missing it between testing its
      // condition and going to sleep.
      std::lock_guard<std::mutex> held(stepLock_);
      stopping_ = true;
    }
    stepReady_.notify_all();
    if (thread_.joinable()) thread_.join();
    return S_OK;
  }
  HRESULT CommitCheck() noexcept override {
    return platform::GuardResult([&] {
      CAutoLock held(&listLock_);
      lists_.Commit();
      return S_OK;
    });
  }
  HRESULT AddFolder(IYolWatchFolderSetting* folder) noexcept override {
    return platform::GuardResult([&] {
      StopCheck();
      folders_.emplace_back(folder);
      return S_OK;
    });
  }
  HRESULT ClearFolders() noexcept override {
    StopCheck();
    folders_.clear();
    return S_OK;
  }

  HRESULT Run(ScriptStep step, LONG checkSum, const wchar_t* text) override {
    return platform::GuardResult([&] {
      std::future<HRESULT> done;
      {
        std::lock_guard<std::mutex> held(stepLock_);
        // Tested under the lock with which CheckThread closes its queue, so an accepted step is
        // either executed or answered with E_ABORT and the wait below ends.
        if (!running_ || stopping_) return E_UNEXPECTED;
        steps_.push_back({step, checkSum, text ? text : L"", {}});
        // The future is taken before the lock goes, because the check thread may then move the
        // step out of the queue at once.
        done = steps_.back().done.get_future();
      }
      stepReady_.notify_all();
      return done.get();
    });
  }
  LONG LiveClipCount() override { return liveClips.load(); }

 private:
  struct Step {
    ScriptStep step;
    LONG checkSum;
    std::wstring text;
    std::promise<HRESULT> done;
  };

  // Takes one step at a time and executes it with stepLock_ released, so Run can queue and
  // StopCheck can set its flag meanwhile. A stop goes before steps still queued; a step already
  // begun is completed.
  void CheckThread() {
    for (;;) {
      std::unique_lock<std::mutex> held(stepLock_);
      stepReady_.wait(held, [&] { return stopping_ || !steps_.empty(); });
      if (stopping_) break;
      Step step = std::move(steps_.front());
      steps_.pop_front();
      held.unlock();
      const bool finished = step.step == ScriptFinish;
      step.done.set_value(Execute(step));
      if (finished) break;
    }
    std::lock_guard<std::mutex> held(stepLock_);
    running_ = false;
    // Answers the callers still waiting in Run. As running_ turns false under the same lock, no
    // step can enter the queue afterwards.
    for (Step& left : steps_) left.done.set_value(E_ABORT);
    steps_.clear();
  }

  // Runs on the check thread; the callback is called without the list lock.
  HRESULT Execute(const Step& step) {
    switch (step.step) {
      case ScriptReport:
        Notify(static_cast<ULONG>(step.checkSum), step.text.c_str());
        return S_OK;
      case ScriptFindClip: {
        platform::ComPtr<IYolClipInfo> clip;
        const HRESULT hr = MakeClip(step.checkSum, step.text.c_str(), clip);
        if (FAILED(hr)) return hr;
        CAutoLock held(&listLock_);
        return lists_.EnterChecked(CImporterClipLists::KeyOf(clip.Get()), clip.Get()) ? S_OK : S_FALSE;
      }
      case ScriptReportClipStatus:
      case ScriptReportClipStatusAndForget: {
        platform::ComPtr<IYolClipInfo> clip;
        {
          CAutoLock held(&listLock_);
          // The cast keeps the bits of a negative check sum: -1 looks for key 4294967295.
          const DWORD key = static_cast<DWORD>(step.checkSum);
          IYolClipInfo* found = lists_.FindChecked(key);
          // A checked clip goes before a published one with the same key. The reference is taken
          // under the lock, so the clip stays alive for the callback, which runs without it.
          clip = platform::ComPtr<IYolClipInfo>(found ? found : lists_.FindPublished(key));
        }
        if (!clip) return E_INVALIDARG;
        // For this kind the text argument carries the clip pointer itself, so the receiver has to
        // cast it back and not read it as a string.
        Notify(CheckClipInfoNotify_ClipStatusUpdate, reinterpret_cast<const wchar_t*>(clip.Get()));
        if (step.step == ScriptReportClipStatusAndForget) {
          CAutoLock held(&listLock_);
          // Once this step returns, its own reference is gone too; a receiver that wants to keep
          // the clip must have taken one during the callback.
          lists_.Remove(clip.Get());
        }
        return S_OK;
      }
      case ScriptFolderUnreadable: {
        CAutoLock held(&listLock_);
        lists_.KeepUnreadableFolder(step.text, kName, log_);
        return S_OK;
      }
      case ScriptFinish: {
        CAutoLock held(&listLock_);
        // Marked before either notice goes out, and in a scope of its own, so the lock is free
        // when the receiver is called.
        lists_.MarkCheckFinished();
      }
        Notify(CheckClipInfoNotify_Update, nullptr);
        Notify(CheckClipInfoNotify_CheckDone, nullptr);
        return S_OK;
    }
    return E_INVALIDARG;
  }

  void Notify(ULONG kind, const wchar_t* text) {
    if (callback_) callback_(this, kind, text, context_);
  }

  const CJovLog log_;
  CCritSec listLock_;
  CImporterClipLists lists_;
  std::vector<platform::ComPtr<IYolWatchFolderSetting>> folders_;

  CheckClipInfoNotifyCallback callback_ = nullptr;
  void* context_ = nullptr;
  std::thread thread_;
  std::mutex stepLock_;
  std::condition_variable stepReady_;
  std::deque<Step> steps_;
  bool running_ = false;
  bool stopping_ = false;
};

}  // namespace

PLATFORM_EXPORT HRESULT CreateYolImporter(IYolImporter** out, IYolProductBrowserSetting*, IJovLogWriter* log) {
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CScriptedImporter>(out, platform::NoInit{}, log); });
}
