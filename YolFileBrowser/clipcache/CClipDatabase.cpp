#include "YolFileBrowser/clipcache/CClipDatabase.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/clipcache/ClipCacheFile.h"
#include "YolFileBrowser/store/CDbTransaction.h"
#include "common/files/FileAccess.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/text/Utf.h"

using platform::ComPtr;

namespace {

bool PathExists(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0;
}

template <typename Item>
bool HoldsNull(const std::vector<ComPtr<Item>>& items) noexcept {
  return std::any_of(items.begin(), items.end(), [](const ComPtr<Item>& item) { return !item; });
}

// The clips handed to a call whose deferred details did not load, and the
// first of their failures.
struct UnloadedClips {
  HRESULT failure = S_OK;
  YolClipInfoList clips;
};

// Clips handed in are read under the cache's lock; a clip whose details
// are still to be read would read them through that lock, perhaps while
// another thread reading its batch waits for it. So they are read first.
// Every clip is loaded, whatever the others do.
UnloadedClips LoadDeferredDetails(const YolClipInfoList& clips) {
  UnloadedClips unloaded;
  for (const auto& clip : clips)
    if (const HRESULT hr = LoadDeferredClipDetails(clip.Get()); FAILED(hr)) {
      if (SUCCEEDED(unloaded.failure)) unloaded.failure = hr;
      unloaded.clips.push_back(clip);
    }
  return unloaded;
}

// The calls that write a stored clip's own columns store a clip not stored
// under its identity (a renamed one) whole. A clip whose details did not
// load may have its columns written, the details staying in its rows, but
// is not stored afresh without them: the load's failure, before anything
// is written, when one of them is not stored and would be.
[[nodiscard]] HRESULT RefuseUnstored(CClipDatabaseImpl& impl, const UnloadedClips& unloaded) {
  for (const auto& clip : unloaded.clips) {
    if (!CClipDatabaseImpl::IsStorable(clip.Get())) continue;
    INT clipId = 0;
    const HRESULT found = impl.FindClipId(clip.Get(), &clipId);
    if (found == S_FALSE) return unloaded.failure;
    if (FAILED(found)) return found;
  }
  return S_OK;
}

// Whether a failed call is undone whole or keeps what it wrote.
enum class OnFailure { Keep, Undo };
// Whether a call only reads the file.
enum class Access { Write, Read };

class CClipDatabase final : public platform::ComObject<IYolClipCacheControl, IYolClipCacheControl2> {
 public:
  explicit CClipDatabase(IJovLogWriter* log) : log_(log) {}
  ~CClipDatabase() override { Close(); }

  HRESULT Open(LPCWSTR dataFolder, std::wstring* setAside) {
    CAutoLock hold(&lock_);
    std::wstring aside;
    if (FAILED(OpenClipCacheFile(dataFolder, &db_, &path_, &aside, log_.Get()))) return E_FAIL;
    if (setAside) *setAside = aside;
    impl_ = std::make_unique<CClipDatabaseImpl>(db_, log_.Get());
    HRESULT begin = E_FAIL;
    CDbTransaction transaction(log_.Get(), db_, &begin);
    if (FAILED(begin)) return begin;
    const HRESULT created = impl_->CreateTables();
    const HRESULT committed = transaction.End();
    return FAILED(created) ? created : committed;
  }

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    if (out) *out = nullptr;
    return ComObject::QueryInterface(iid, out);
  }

  HRESULT RegisterCatalogId(REFGUID preset) noexcept override {
    return Run([&](CClipDatabaseImpl& impl) { return impl.RegisterCatalogId(preset); }, OnFailure::Keep);
  }

  HRESULT RegisterCatalogIds(const std::vector<GUID>& presets) noexcept override {
    return Run(
        [&](CClipDatabaseImpl& impl) {
          // Each preset that can be registered is, whatever the others do.
          HRESULT registered = S_OK;
          for (const GUID& preset : presets)
            if (FAILED(impl.RegisterCatalogId(preset))) registered = E_FAIL;
          return registered;
        },
        OnFailure::Keep);
  }

  HRESULT DeleteCatalogId(REFGUID preset) noexcept override {
    return Run([&](CClipDatabaseImpl& impl) { return impl.DeleteCatalogId(preset); }, OnFailure::Undo);
  }

  HRESULT SaveCatalogClipInfoList(IYolCatalogInfo* preset, const YolClipInfoList& clips) noexcept override {
    if (!preset || !preset->GetCatalogGuid() || HoldsNull(clips)) return E_POINTER;
    return platform::GuardResult([&] {
      ComPtr<IYolWatchFolderSetting> setting;
      if (const HRESULT hr = preset->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
      if (!setting) return E_FAIL;
      const LPCWSTR folder = setting->GetFolderPath();
      // The folder may be on a share that is not mounted.
      FileFacts facts;
      if (!folder || !*folder || PathFacts(folder, facts) != 0) {
        log_.Warn(L"ClipDatabase: SaveCatalogClipInfoList failed. Folder not found. [%s]", folder ? folder : L"");
        return S_FALSE;
      }
      const GUID guid = *preset->GetCatalogGuid();
      const UnloadedClips unloaded = LoadDeferredDetails(clips);
      return Run(
          [&](CClipDatabaseImpl& impl) {
            if (const HRESULT hr = RefuseUnstored(impl, unloaded); FAILED(hr)) return hr;
            std::vector<INT> clipIds;
            if (const HRESULT hr = impl.RegisterClipInfo(clips, clipIds); FAILED(hr)) return hr;
            INT catalogId = 0;
            if (const HRESULT hr = impl.GetCatalogId(guid, &catalogId); FAILED(hr)) return hr;
            return impl.UpdateClipCache(catalogId, clipIds, false);
          },
          OnFailure::Undo);
    });
  }

  HRESULT LoadCatalogClipInfoList(IYolCatalogInfo* preset, YolClipInfoList& clips) noexcept override {
    if (!preset) return E_POINTER;
    return platform::GuardResult(
        [&] { return LoadCatalogClipInfoList(YolCatalogInfoList{ComPtr<IYolCatalogInfo>(preset)}, clips); });
  }

  HRESULT AddCatalogClipInfoList(REFGUID preset, const YolClipInfoList& clips) noexcept override try {
    if (HoldsNull(clips)) return E_POINTER;
    // The clips' stored versions are deleted and the clips stored afresh:
    // neither a clip whose details did not load nor a registration that
    // fails may leave them deleted.
    if (const HRESULT hr = LoadDeferredDetails(clips).failure; FAILED(hr)) return hr;
    return Run(
        [&](CClipDatabaseImpl& impl) {
          if (const HRESULT hr = impl.DeleteClipInfoList(preset, clips); FAILED(hr)) return hr;
          std::vector<INT> clipIds;
          if (const HRESULT hr = impl.RegisterClipInfo(clips, clipIds); FAILED(hr)) return hr;
          INT catalogId = 0;
          if (const HRESULT hr = impl.GetCatalogId(preset, &catalogId); FAILED(hr)) return hr;
          return impl.UpdateClipCache(catalogId, clipIds, true);
        },
        OnFailure::Undo);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT DeleteClipInfoList(REFGUID preset, const YolClipInfoList& clips) noexcept override try {
    if (HoldsNull(clips)) return E_POINTER;
    // A clip's record outlives its rows, and holds their details only once
    // they are loaded.
    if (const HRESULT hr = LoadDeferredDetails(clips).failure; FAILED(hr)) return hr;
    return Run([&](CClipDatabaseImpl& impl) { return impl.DeleteClipInfoList(preset, clips); }, OnFailure::Undo);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT LoadUserChapter(IYolClipInfo* clip) noexcept override try {
    return ReadIntoClip(clip, &CClipDatabaseImpl::LoadUserChapter);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT LoadUserInOut(IYolClipInfo* clip) noexcept override try {
    return ReadIntoClip(clip, &CClipDatabaseImpl::LoadUserInOut);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  // An edit of several clips is kept for all of them or for none, so that
  // the caller can put back what it shows.
  HRESULT UpdateTitle(const YolClipInfoList& clips) noexcept override try {
    return UpdateColumns(clips, [&](CClipDatabaseImpl& impl) { return impl.UpdateTitle(clips); });
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT UpdateComment(const YolClipInfoList& clips) noexcept override try {
    return UpdateColumns(clips, [&](CClipDatabaseImpl& impl) { return impl.UpdateComment(clips); });
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  // A sync deletes the stored rows the clip does not hold: a clip whose
  // details did not load holds none, and a failed insert must not leave
  // the clip without them.
  HRESULT UpdateChapter(IYolClipInfo* clip) noexcept override try {
    return SyncClip(clip, &CClipDatabaseImpl::UpdateClipChapter);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT UpdateUserInOut(IYolClipInfo* clip) noexcept override try {
    return SyncClip(clip, &CClipDatabaseImpl::UpdateClipInOut);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT UpdateLabel(const YolClipInfoList& clips, BOOL set, DWORD mask) noexcept override try {
    return UpdateLabelWord(clips, set, mask, CClipDatabaseImpl::LabelWord::Label);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT UpdateSpecialLabel(const YolClipInfoList& clips, BOOL set, DWORD mask) noexcept override try {
    return UpdateLabelWord(clips, set, mask, CClipDatabaseImpl::LabelWord::SpecialLabel);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT UpdataThumbnailFilePath(IYolClipInfo* clip) noexcept override try {
    return UpdateClipColumns(clip, &CClipDatabaseImpl::UpdataThumbnailFilePath);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT UpdatePosterFrame(IYolClipInfo* clip) noexcept override try {
    return UpdateClipColumns(clip, &CClipDatabaseImpl::UpdatePosterFrame);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT LoadCatalogClipInfoList(const YolCatalogInfoList& presets, YolClipInfoList& clips) noexcept override try {
    if (std::any_of(presets.begin(), presets.end(),
                    [](const auto& preset) { return !preset || !preset->GetCatalogGuid(); }))
      return E_POINTER;
    return Run(
        [&](CClipDatabaseImpl& impl) {
          CatalogIdMap catalogIds;
          if (const HRESULT hr = impl.CreateCatalogInfoIdList(presets, catalogIds); FAILED(hr)) return hr;
          ClipInfoList loaded;
          const HRESULT hr = impl.GetClipInfoList(catalogIds, loaded, DetailReader());
          clips.insert(clips.end(), loaded.begin(), loaded.end());
          return hr;
        },
        OnFailure::Keep, Access::Read);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

 private:
  // The common run of every call: the lock for the whole call, the file
  // test, one transaction. No busy wait holds the lock, so that the other
  // callers of this cache, the UI thread among them, are not held up behind
  // one that waits for another connection: a call whose transaction cannot
  // begin waits without it, and so does a commit that another connection's
  // read holds back. While such a commit waits, readers read in its
  // transaction (what it wrote is what they are to see; should the commit
  // give up, its writer fails and puts back what it shows) and writers
  // wait for it.
  template <typename Operation>
  [[nodiscard]] HRESULT Run(Operation&& operation, OnFailure onFailure, Access access = Access::Write) noexcept {
    return platform::GuardResult([&] {
      const auto deadline = std::chrono::steady_clock::now() + kBusyRetryLimit;
      const auto mode = access == Access::Read ? CDbTransaction::Mode::Read : CDbTransaction::Mode::Write;
      for (;;) {
        const CDbTransaction* heldBack = nullptr;
        HRESULT heldBackResult = E_FAIL;
        {
          CAutoLock hold(&lock_);
          CloseIfFileMissing();
          if (!impl_) return E_FAIL;
          if (heldBackCommit_ && access == Access::Read) return RunOperation(operation);
          if (!heldBackCommit_) {
            HRESULT begin = E_FAIL;
            auto transaction = std::make_unique<CDbTransaction>(log_.Get(), db_, mode, &begin);
            if (FAILED(begin)) return E_FAIL;
            if (begin == S_OK) {
              HRESULT result = E_FAIL;
              try {
                result = RunOperation(operation);
              } catch (...) {
                transaction->MarkFailed();
                throw;
              }
              if (FAILED(result) && onFailure == OnFailure::Undo) transaction->MarkFailed();
              const HRESULT commit = transaction->TryEnd();
              if (commit != S_FALSE) return CallResult(result, commit);
              heldBack = transaction.get();
              heldBackCommit_ = std::move(transaction);
              heldBackResult = result;
            }
          }
        }
        if (heldBack) return FinishHeldBackCommit(heldBack, heldBackResult);
        if (std::chrono::steady_clock::now() > deadline) {
          log_.Error(L"SQL exec timeout (BEGIN IMMEDIATE)");
          return E_FAIL;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }

  template <typename Operation>
  [[nodiscard]] HRESULT RunOperation(Operation& operation) {
    const RunningThread running(runningThread_);
    return operation(*impl_);
  }

  // A commit that failed undid the call's work.
  [[nodiscard]] static HRESULT CallResult(HRESULT result, HRESULT commit) {
    return FAILED(commit) && SUCCEEDED(result) ? E_FAIL : result;
  }

  // Steps the held-back commit again every millisecond, taking the lock
  // only for the step, until it goes through or the busy limit has passed
  // (then the call's work is rolled back).
  [[nodiscard]] HRESULT FinishHeldBackCommit(const CDbTransaction* mine, HRESULT result) {
    const auto deadline = std::chrono::steady_clock::now() + kBusyRetryLimit;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      CAutoLock hold(&lock_);
      // A cache closed meanwhile rolled the commit back.
      if (heldBackCommit_.get() != mine) return E_FAIL;
      HRESULT commit = heldBackCommit_->TryEnd();
      if (commit == S_FALSE) {
        if (std::chrono::steady_clock::now() <= deadline) continue;
        log_.Error(L"SQL exec timeout (COMMIT)");
        heldBackCommit_->MarkFailed();
        commit = heldBackCommit_->End();
      }
      heldBackCommit_.reset();
      return CallResult(result, commit);
    }
  }

  [[nodiscard]] HRESULT ReadIntoClip(IYolClipInfo* clip, HRESULT (CClipDatabaseImpl::*read)(IYolClipInfo*)) {
    if (!clip) return E_POINTER;
    (void)LoadDeferredClipDetails(clip);
    return Run([&](CClipDatabaseImpl& impl) { return (impl.*read)(clip); }, OnFailure::Keep, Access::Read);
  }

  // update(impl) writes the columns of the clips.
  template <typename Update>
  [[nodiscard]] HRESULT UpdateColumns(const YolClipInfoList& clips, Update&& update) {
    if (HoldsNull(clips)) return E_POINTER;
    const UnloadedClips unloaded = LoadDeferredDetails(clips);
    return Run(
        [&](CClipDatabaseImpl& impl) {
          if (const HRESULT hr = RefuseUnstored(impl, unloaded); FAILED(hr)) return hr;
          return update(impl);
        },
        OnFailure::Undo);
  }

  // A single clip's columns; a failure keeps what was written.
  [[nodiscard]] HRESULT UpdateClipColumns(IYolClipInfo* clip, HRESULT (CClipDatabaseImpl::*update)(IYolClipInfo*)) {
    if (!clip) return E_POINTER;
    const UnloadedClips unloaded = LoadDeferredDetails({ComPtr<IYolClipInfo>(clip)});
    return Run(
        [&](CClipDatabaseImpl& impl) {
          if (const HRESULT hr = RefuseUnstored(impl, unloaded); FAILED(hr)) return hr;
          return (impl.*update)(clip);
        },
        OnFailure::Keep);
  }

  [[nodiscard]] HRESULT SyncClip(IYolClipInfo* clip, HRESULT (CClipDatabaseImpl::*sync)(IYolClipInfo*)) {
    if (!clip) return E_POINTER;
    if (const HRESULT hr = LoadDeferredClipDetails(clip); FAILED(hr)) return hr;
    return Run([&](CClipDatabaseImpl& impl) { return (impl.*sync)(clip); }, OnFailure::Undo);
  }

  [[nodiscard]] HRESULT UpdateLabelWord(const YolClipInfoList& clips, BOOL set, DWORD mask,
                                        CClipDatabaseImpl::LabelWord which) {
    return UpdateColumns(clips, [&](CClipDatabaseImpl& impl) { return impl.UpdateClipLabel(clips, set, mask, which); });
  }

  // Notes the thread that runs an operation in its transaction.
  class RunningThread {
   public:
    explicit RunningThread(std::atomic<std::thread::id>& running) : running_(running) {
      running_.store(std::this_thread::get_id());
    }
    ~RunningThread() { running_.store(std::thread::id()); }
    RunningThread(const RunningThread&) = delete;
    RunningThread& operator=(const RunningThread&) = delete;

   private:
    std::atomic<std::thread::id>& running_;
  };

  // Reads the deferred details of loaded clips, holding the cache (and so
  // its file) open while any of them may still ask. A read asked for by an
  // operation of this cache on its own thread (a clip handed in that was
  // not read first) runs in that operation's transaction. A closed cache
  // reads nothing and fails.
  ClipDetailBatches::Reader DetailReader() {
    return [self = ComPtr<IYolClipCacheControl>(this), this](const std::vector<INT>& ids,
                                                             std::vector<ClipDetails>& details) {
      if (runningThread_.load() == std::this_thread::get_id()) return impl_->ReadClipDetails(ids, details);
      return Run([&](CClipDatabaseImpl& impl) { return impl.ReadClipDetails(ids, details); }, OnFailure::Keep,
                 Access::Read);
    };
  }

  // An unlinked SQLite file keeps working, so the path is what tells.
  void CloseIfFileMissing() {
    if (impl_ && !PathExists(path_)) Close();
  }

  void Close() {
    CAutoLock hold(&lock_);
    if (heldBackCommit_) {
      heldBackCommit_->MarkFailed();
      heldBackCommit_.reset();
    }
    impl_.reset();
    if (db_) CloseClipCacheFile(db_, path_, log_.Get());
    db_ = nullptr;
  }

  CJovLog log_;
  CCritSec lock_;
  std::string path_;
  sqlite3* db_ = nullptr;
  std::atomic<std::thread::id> runningThread_;
  // The transaction of a call whose commit another connection's read holds
  // back, while the call waits for it.
  std::unique_ptr<CDbTransaction> heldBackCommit_;
  // Exists exactly while the cache is open.
  std::unique_ptr<CClipDatabaseImpl> impl_;
};

}  // namespace

HRESULT CreateClipDatabase(IYolClipCacheControl** cache, LPCWSTR dataFolder, IJovLogWriter* log,
                           std::wstring* setAside) {
  if (!dataFolder) return E_POINTER;
  if (setAside) setAside->clear();
  return platform::CreateComObject<CClipDatabase>(
      cache, [&](CClipDatabase& database) { return database.Open(dataFolder, setAside); }, log);
}
