/*
 * Opens a data folder's clip cache and preset database and answers preset calls from them. Open
 * brings up the cache, the database and the SQL helper in that order, then prepares tables and
 * built-in presets in one transaction. Later database work passes through WithDatabase, which
 * hands the helper and a running transaction to a lambda. The helper pointer doubles as the open
 * flag: while it is null, calls get their closed answer. The cache is a separate file with its own
 * commits, so adding or deleting a preset commits here before the cache is told.
 */
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <type_traits>

#include "YolFileBrowser/catalog/CCatalogInfoManagerImpl.h"
#include "YolFileBrowser/clipcache/CClipDatabase.h"
#include "YolFileBrowser/clipcache/ClipCacheSql.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CDbTransaction.h"
#include "YolFileBrowser/store/CheckedStoreFile.h"
#include "YolFileBrowser/store/PrivateFile.h"
#include "common/files/FolderTree.h"
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"
#include "platform/text/Utf.h"

namespace {

// Bytes per page; SQLite accepts powers of two from 512 to 65536. Close compares the file's size
// with this one.
constexpr int kCatalogPageSize = 8192;
// The order is part of the interface: GetSmartCatalogInfo's index runs through these kinds from
// left to right, so reordering them renumbers the smart presets for callers.
constexpr INT kSmartKinds[] = {kCatalogSmartFlag | kCatalogTypeLibrary, kCatalogSmartFlag | kCatalogTypeUser,
                               kCatalogSmartFlag | kCatalogTypeRemovable};

// Opening is a separate step on the concrete Store because Open is virtual and can fail: the
// placeholder's override must be reached, and a constructor could not return the HRESULT.
template <typename Store>
[[nodiscard]] HRESULT CreateStore(IYolCatalogInfoManager** out, const CatalogInfoManagerArguments& arguments,
                                  IJovLogWriter* log, StoreFilesSetAside* setAside) {
  if (!out) return E_POINTER;
  // Cleared first, so that a creation that fails before Open leaves no old paths with the caller.
  if (setAside) *setAside = {};
  return platform::CreateComObject<Store>(
      out,
      [&](Store& store) {
        const HRESULT hr = store.Open(arguments.dataFolder);
        // Read before hr is returned: a failed Open destroys the store, and the paths would go
        // with it.
        if (setAside) *setAside = store.FilesSetAside();
        return hr;
      },
      arguments, log);
}

// Copies text when the buffer holds it with its terminator; length becomes
// that capacity either way, so that a retry with it succeeds.
[[nodiscard]] HRESULT CopyOut(const std::wstring& text, LPWSTR buffer, ULONG* length) {
  // Without a length there is no way to tell the caller what is needed, so this is the one case
  // that writes nothing.
  if (!length) return E_POINTER;
  // Counted in characters with the terminator: "Still" needs 6. A buffer of 5 stays untouched, the
  // length becomes 6 and the call gives E_FAIL; a null buffer asks for the size in the same way.
  const ULONG needed = static_cast<ULONG>(text.size() + 1);
  const bool fits = buffer && *length >= needed;
  // The count covers the terminator that c_str() supplies, so the buffer ends up terminated
  // without a further write.
  if (fits) std::memcpy(buffer, text.c_str(), needed * sizeof(wchar_t));
  *length = needed;
  return fits ? S_OK : E_FAIL;
}

}  // namespace

HRESULT CreateCatalogInfoManager(IYolCatalogInfoManager** out, const CatalogInfoManagerArguments& arguments,
                                 IJovLogWriter* log, StoreFilesSetAside* setAside) {
  return CreateStore<CCatalogInfoManager>(out, arguments, log, setAside);
}

// Since the placeholder's Open does nothing, the helper pointer stays null and WithDatabase gives
// its closed answer on each call.
HRESULT CreateDummyCatalogInfoManager(IYolCatalogInfoManager** out, const CatalogInfoManagerArguments& arguments,
                                      IJovLogWriter* log) {
  return CreateStore<CDummyCatalogInfoManager>(out, arguments, log, nullptr);
}

// The arguments are kept as a copy. The name pointers that GetLibraryName and GetFavoritesName
// hand out point into it and are valid no longer than the store.
CCatalogInfoManager::CCatalogInfoManager(const CatalogInfoManagerArguments& arguments, IJovLogWriter* log)
    : log_(log), arguments_(arguments) {}

// Names the class because virtual dispatch no longer reaches a derived override here. For the
// placeholder this finds no database handle and returns at once.
CCatalogInfoManager::~CCatalogInfoManager() { (void)CCatalogInfoManager::Close(); }

HRESULT CCatalogInfoManager::QueryInterface(REFIID iid, void** out) noexcept {
  // This class does not implement the clip cache control itself; the request goes to the cache
  // object. Close keeps that object, so the request still works on a closed store. A store without
  // a cache, such as the placeholder, answers E_NOINTERFACE.
  if (iid == IID_IYolClipCacheControl) {
    if (!out) return E_POINTER;
    *out = nullptr;
    return clipCache_ ? clipCache_->QueryInterface(iid, out) : E_NOINTERFACE;
  }
  return ComObject::QueryInterface(iid, out);
}

// A failure part way leaves the members set so far in place; the destructor's Close then releases
// the database handle.
HRESULT CCatalogInfoManager::Open(const std::wstring& dataFolder) noexcept {
  return platform::GuardResult([&] {
    if (HRESULT hr = CreateClipDatabase(clipCache_.ReleaseAndGetAddressOf(), dataFolder.c_str(), log_.Get(),
                                        &setAside_.clipCache);
        FAILED(hr))
      return hr;
    const std::filesystem::path folder = std::filesystem::path(platform::WideToUtf8(dataFolder)) / "Catalog";
    if (FAILED(OpenCheckedStoreFile(folder / "Catalog.sqlite3", &db_, &setAside_.presets, log_))) return E_FAIL;
    const std::wstring path = platform::Utf8ToWide((folder / "Catalog.sqlite3").string());
    // Set only once the database is open. Until then GetStillFolder sees an empty folder, and
    // Close has no path whose access it would change.
    dataFolder_ = dataFolder;
    databasePath_ = path;
    platform::ComPtr<CAesCryptString> cipher;
    if (HRESULT hr = CreateAesCryptString(cipher.ReleaseAndGetAddressOf()); FAILED(hr)) return hr;
    // From here on IsOpen answers 1. The helper gets this store as an uncounted pointer and
    // borrows the handle, so it must go before either of them.
    impl_ = std::make_unique<CCatalogInfoManagerImpl>(this, clipCache_.Get(), log_.Get(), db_, std::move(cipher));

    HRESULT result = E_FAIL;
    // The constructor reports through result whether the transaction began. Each following step
    // runs only if everything before it succeeded, so the first failure is the one that is kept.
    CDbTransaction transaction(log_.Get(), db_, &result);
    if (SUCCEEDED(result)) result = impl_->CreateTables();
    if (SUCCEEDED(result)) result = impl_->CheckLibraryCatalog();
    if (SUCCEEDED(result)) result = impl_->CheckFavoritesCatalog();
    if (SUCCEEDED(result)) result = impl_->CheckSmartCatalog();
    if (SUCCEEDED(result)) result = impl_->RegisterCatalogIds();
    const HRESULT committed = transaction.End();
    // A failed step outranks the outcome of the commit, because it tells the caller more.
    return FAILED(result) ? result : committed;
  });
}

HRESULT CCatalogInfoManager::Close() {
  // The helper holds the raw handle and must not outlive it. Dropping it also marks the store
  // closed, even when there is no handle left to close.
  impl_.reset();
  if (!db_) return S_OK;
  constexpr const wchar_t* kPhrase = L"pragma page_size in CCatalogInfoManager::IsNeedPageSizeUpdate";
  int pageSize = -1;
  // The statement lives only as long as this if: sqlite3_close refuses with SQLITE_BUSY while a
  // prepared statement is still open on the handle.
  if (SqliteStatement statement = PrepareClipCacheStatement(db_, "pragma page_size;", log_, kPhrase))
    // A size that cannot be read is set again.
    (void)ForEachClipCacheRow(statement.get(), log_, kPhrase,
                              [&](sqlite3_stmt* row) { pageSize = sqlite3_column_int(row, 0); });
  // SQLite takes the size when it next rebuilds the file; the store itself
  // never rebuilds, so a file that holds data keeps its size.
  if (pageSize != kCatalogPageSize) {
    const std::string pragma = "pragma page_size = " + std::to_string(kCatalogPageSize) + ";";
    if (const int result = sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr); result != SQLITE_OK)
      log_.Error(L"SQL exec error : %d (pragma page_size = %d in CCatalogInfoManager::UpdatePageSize)", result,
                 kCatalogPageSize);
  }
  // A second Close, such as the destructor's after a vanished file, stops at the null handle set
  // here.
  sqlite3_close(db_);
  db_ = nullptr;
  if (!databasePath_.empty()) SetEveryoneFullAccess(databasePath_);
  return S_OK;
}

template <typename Result, typename Body>
Result CCatalogInfoManager::WithDatabase(Result closed, Result notBegun, Body body) {
  // CloseIfFileMissing takes the same lock again, so the lock must let its own thread enter twice.
  CAutoLock hold(&lock_);
  CloseIfFileMissing();
  // Tested after the file check, which may just have closed the store.
  if (!impl_) return closed;
  HRESULT begin = E_FAIL;
  CDbTransaction transaction(log_.Get(), db_, &begin);
  if (FAILED(begin)) return notBegun;
  // Work cut short by an exception, as by a heap that ran out, keeps
  // nothing: the transaction rolls back as it unwinds.
  const Result result = body(*impl_, transaction);
  // Work that a failed COMMIT rolled back was not kept.
  if constexpr (std::is_same_v<Result, HRESULT>) {
    // End stands first so that it runs whatever the body returned. A body may have called End
    // already, as AddCatalogInfo does, so a second call must be harmless. A body's own error is
    // passed on unchanged; only a success turns into E_FAIL. Counts have no failure value and skip
    // this test.
    if (FAILED(transaction.End()) && SUCCEEDED(result)) return E_FAIL;
  }
  return result;
}

HRESULT CCatalogInfoManager::GetCatalogInfoManagerClsId(GUID* clsid) noexcept {
  return platform::WriteOut(clsid, arguments_.clsid);
}

// Tells the state the last operation left: the file is not looked for here, so a store whose file
// has just vanished still counts as open.
INT CCatalogInfoManager::IsOpen() noexcept {
  CAutoLock hold(&lock_);
  return impl_ ? 1 : 0;
}

void CCatalogInfoManager::CloseIfFileMissing() noexcept try {
  CAutoLock hold(&lock_);
  // A stat that fails for whatever reason counts as a missing file. Closed stores skip the test.
  struct stat status {};
  // An unlinked SQLite file goes on working on Linux: only the path tells.
  // The file is gone: closing only lets the handle go.
  if (impl_ && ::stat(platform::WideToUtf8(databasePath_).c_str(), &status) != 0) (void)Close();
} catch (...) {
  // Without memory for the path the database stays open; its next use tells.
}

INT CCatalogInfoManager::GetImageIndex(INT category) noexcept {
  // Places 2 and 3 are missing from the table because they belong to categories 0 and 1 of stores
  // that are not local. Category 1 gives 1 in the local store and 3 in another; category 6 gives
  // 10 in both.
  static constexpr INT kIndexes[] = {0, 1, 4, 5, 6, 7, 10, 11, 8, 9};
  if (category < 0 || category > 9) return 0;
  if (category <= 1 && arguments_.clsid != CLSID_YolLocalCatalogInfoManager) return category + 2;
  return kIndexes[category];
}

HRESULT CCatalogInfoManager::IsCatalogNameExistsIgnoreCase(LPCWSTR name, BOOL* exists) noexcept try {
  if (!name || !exists) return E_POINTER;
  *exists = FALSE;
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    // NOCASE folds the 26 ASCII letters only: "Knee" matches "KNEE", but names that differ in the
    // case of an accented letter count as different.
    constexpr const wchar_t* kPhrase = L"select from t_catalog in IsCatalogNameExistsIgnoreCase";
    if (SqliteStatement statement = PrepareClipCacheStatement(
            impl.Db(), "SELECT COUNT(CatalogName) FROM t_catalog WHERE CatalogName = ? COLLATE NOCASE;", log_,
            kPhrase)) {
      BindClipCacheText(statement.get(), 1, name);
      // A name that could not be looked up is not told to be free.
      if (!ForEachClipCacheRow(statement.get(), log_, kPhrase,
                               [&](sqlite3_stmt* row) { *exists = sqlite3_column_int64(row, 0) > 0 ? TRUE : FALSE; }))
        return E_FAIL;
    }
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCatalogInfoManager::GetCatalogInfo(LPCWSTR name, IYolCatalogInfo** preset) noexcept try {
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    return impl.GetCatalogInfo(name, preset);
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCatalogInfoManager::GetLibraryCatalogInfo(IYolCatalogInfo** preset) noexcept try {
  if (!preset) return E_POINTER;
  // Held across the test and the query, so no other thread can close the store between them.
  CAutoLock hold(&lock_);
  CloseIfFileMissing();
  if (!impl_) {
    platform::ComPtr<IYolCatalogInfo> library;
    HRESULT hr = CreateCatalogInfo(library.ReleaseAndGetAddressOf(), arguments_.libraryName.c_str(),
                                   kCatalogTypeLibrary, nullptr, this);
    if (FAILED(hr)) return hr;
    // A closed store still gives callers a library entry to show, built from the configured name
    // and disabled. The other getters fail in this state.
    library->SetEnabled(0);
    *preset = library.Detach();
    return S_OK;
  }
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    return impl.LoadDbCatalogInfo(preset, kCatalogTypeLibrary, 0);
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCatalogInfoManager::GetFavoritesCatalogInfo(IYolCatalogInfo** preset) noexcept try {
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    return impl.LoadDbCatalogInfo(preset, kCatalogKindFavorites, 0);
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// 0 stands for no presets as well as for a closed store or a failure; callers that must know the
// difference ask IsOpen.
ULONG CCatalogInfoManager::GetUserCatalogInfoCount() noexcept try {
  return WithDatabase(ULONG{0}, ULONG{0}, [](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    return impl.LoadDbCatalogInfoCount(kCatalogTypeUser);
  });
} catch (...) {
  return 0;
}

HRESULT CCatalogInfoManager::GetUserCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept try {
  const INT kinds[] = {kCatalogTypeUser};
  return PresetAt(kinds, 1, index, preset);
} catch (...) {
  return platform::ResultOfCurrentException();
}

ULONG CCatalogInfoManager::GetRemovableCatalogInfoCount() noexcept try {
  return WithDatabase(ULONG{0}, ULONG{0}, [](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    return impl.LoadDbCatalogInfoCount(kCatalogTypeRemovable);
  });
} catch (...) {
  return 0;
}

HRESULT CCatalogInfoManager::GetRemovableCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept try {
  const INT kinds[] = {kCatalogTypeRemovable};
  return PresetAt(kinds, 1, index, preset);
} catch (...) {
  return platform::ResultOfCurrentException();
}

ULONG CCatalogInfoManager::GetSmartCatalogInfoCount() noexcept try {
  return WithDatabase(ULONG{0}, ULONG{0}, [](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    ULONG count = 0;
    // Sums the same kinds that GetSmartCatalogInfo walks, so the valid indexes are 0 up to this
    // count less one.
    for (INT kind : kSmartKinds) count += impl.LoadDbCatalogInfoCount(kind);
    return count;
  });
} catch (...) {
  return 0;
}

HRESULT CCatalogInfoManager::GetSmartCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept try {
  return PresetAt(kSmartKinds, std::size(kSmartKinds), index, preset);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The index counts through the kinds in order.
HRESULT CCatalogInfoManager::PresetAt(const INT* kinds, size_t kindCount, ULONG index, IYolCatalogInfo** preset) {
  if (!preset) return E_POINTER;
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    // With counts 2, 3 and 1, index 4 passes the first kind, becomes 2 and loads the third preset
    // of the second kind. Index 6 becomes 4, then 1, then 0 and runs out of kinds: E_INVALIDARG.
    // The subtraction cannot wrap, as it is reached only when index is at least count.
    for (size_t k = 0; k < kindCount; ++k) {
      const ULONG count = impl.LoadDbCatalogInfoCount(kinds[k]);
      if (index < count) return impl.LoadDbCatalogInfo(preset, kinds[k], index);
      index -= count;
    }
    return E_INVALIDARG;
  });
}

HRESULT CCatalogInfoManager::SortUserCatalogInfo(ULONG count, const LPCWSTR* names) noexcept try {
  // An empty list may come with a null array; it changes nothing and succeeds.
  if (count > 0 && !names) return E_POINTER;
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction& transaction) {
    constexpr const wchar_t* kPhrase = L"update t_catalog in SortUserCatalogInfo";
    // One statement serves the whole list. SQLite refuses new bindings on a statement that was
    // stepped and not reset, so each step has to leave it reset.
    SqliteStatement statement = PrepareClipCacheStatement(
        impl.Db(), "UPDATE t_catalog SET OrderIndex = ? WHERE CatalogName = ?;", log_, kPhrase);
    if (!statement) return E_FAIL;
    for (ULONG i = 0; i < count; ++i) {
      // A null name is passed over but uses up its place: "A", null, "B" store 0 and 2. A name
      // that matches no row updates nothing and is no error, and presets not listed keep their
      // place.
      if (!names[i]) continue;
      sqlite3_bind_int64(statement.get(), 1, i);
      BindClipCacheText(statement.get(), 2, names[i]);
      if (StepClipCacheStatement(statement.get(), log_, kPhrase) != SQLITE_DONE) {
        // Half an order is no order: the places stay as they were.
        transaction.MarkFailed();
        return E_FAIL;
      }
    }
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCatalogInfoManager::AddCatalogInfo(IYolCatalogInfo* preset) noexcept try {
  if (!preset) return E_POINTER;
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction& transaction) {
    if (HRESULT hr = impl.SaveDbCatalogInfo(preset); FAILED(hr)) {
      // A name in use: nothing of the preset may stay behind.
      transaction.MarkFailed();
      return hr;
    }
    // A smart preset has no folder row to write here and is not registered with the clip cache;
    // WithDatabase commits it.
    if ((preset->GetCatalogType() & kCatalogSmartFlag) != 0) return S_OK;
    // A preset without its folder and credentials would watch nothing.
    if (HRESULT hr = impl.SaveDbFolderSetting(preset); FAILED(hr)) {
      transaction.MarkFailed();
      return hr;
    }
    // Ended here rather than by WithDatabase, so that the cache does not learn of a preset whose
    // commit failed.
    if (HRESULT hr = transaction.End(); FAILED(hr)) return hr;
    // The preset is stored; the clip cache is another file.
    if (clipCache_ && FAILED(clipCache_->RegisterCatalogId(*preset->GetCatalogGuid())))
      log_.Warn(L"the clip cache did not register the new preset's id");
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCatalogInfoManager::UpdateCatalogInfo(LPCWSTR oldName, IYolCatalogInfo* preset) noexcept try {
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction& transaction) {
    const HRESULT updated = impl.UpdateDbCatalogInfo(oldName, preset);
    // Returning an error does not undo anything by itself, since WithDatabase ends the transaction
    // either way; the mark is what makes it roll back.
    if (FAILED(updated)) transaction.MarkFailed();
    return updated;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCatalogInfoManager::DeleteCatalogInfo(LPCWSTR name) noexcept try {
  if (!name) return E_POINTER;
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction& transaction) {
    // Stays empty when the removed preset is not one the cache holds, and the cache step is then
    // skipped. The guid has to be taken along because the row is gone by then.
    std::optional<GUID> cachedPreset;
    if (const HRESULT hr = impl.DeleteCatalogInfo(name, &cachedPreset); FAILED(hr)) {
      transaction.MarkFailed();
      return hr;
    }
    if (HRESULT hr = transaction.End(); FAILED(hr)) return hr;
    // The clip cache is another file: it forgets the preset only once the
    // removal is kept. A preset number it cannot forget holds links that no
    // preset reads any more; the removal stands.
    if (cachedPreset && clipCache_ && FAILED(clipCache_->DeleteCatalogId(*cachedPreset)))
      log_.Warn(L"the clip cache did not forget the removed preset's id");
    return S_OK;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CCatalogInfoManager::ResetParseStatus() noexcept try {
  return WithDatabase(E_FAIL, E_FAIL, [&](CCatalogInfoManagerImpl& impl, CDbTransaction&) {
    constexpr const wchar_t* kPhrase = L"update t_catalog in ResetParseStatus";
    // Without a WHERE clause this reaches each preset in the table. An empty table also ends in
    // SQLITE_DONE and so counts as success.
    SqliteStatement statement =
        PrepareClipCacheStatement(impl.Db(), "UPDATE t_catalog SET ParseDone = ?;", log_, kPhrase);
    if (!statement) return E_FAIL;
    sqlite3_bind_int(statement.get(), 1, 0);
    return StepClipCacheStatement(statement.get(), log_, kPhrase) == SQLITE_DONE ? S_OK : E_FAIL;
  });
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The setting is another interface of this same object, so the pointer keeps the whole store alive
// until the caller releases it. It needs no open database.
HRESULT CCatalogInfoManager::GetSaveStillSetting(IYolSaveStillSetting** setting) noexcept {
  CAutoLock hold(&lock_);
  return QueryInterface(IID_IYolSaveStillSetting, reinterpret_cast<void**>(setting));
}

HRESULT CCatalogInfoManager::GetStillFolder(LPWSTR buffer, ULONG* length) noexcept {
  CAutoLock hold(&lock_);
  return platform::GuardResult([&] {
    // Without an opened data folder the answer is the relative path "Still". The folder is only
    // named here, not created.
    const std::wstring folder = dataFolder_.empty() ? L"Still" : dataFolder_ + L"/Still";
    return CopyOut(folder, buffer, length);
  });
}

HRESULT CCatalogInfoManager::GetThumbnailFolder(LPWSTR buffer, ULONG* length) noexcept try {
  CAutoLock hold(&lock_);
  // Comes from the creation arguments, so closed stores and the placeholder answer too.
  return CopyOut(arguments_.thumbnailFolder, buffer, length);
} catch (...) {
  return platform::ResultOfCurrentException();
}
