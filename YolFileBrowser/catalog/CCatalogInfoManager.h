#pragma once
// The preset store of one data folder: it owns the folder's clip cache and
// its preset database "Catalog/Catalog.sqlite3". One lock serialises the
// operations; each database operation is one transaction. A store whose
// file vanished closes at its next operation and stays closed.
//
// The placeholder store never opens: the main frame shows it, with a
// disabled library entry, for a shared store that could not be opened.

#include <memory>
#include <string>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolCatalogInfoManager.h"
#include "YolClipCacheControl.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"

struct sqlite3;
class CCatalogInfoManagerImpl;
class CDbTransaction;

struct CatalogInfoManagerArguments {
  GUID clsid;
  std::wstring dataFolder;
  std::wstring libraryName;
  std::wstring favoritesName;
  std::wstring thumbnailFolder;
};

// The store's files that were found damaged as it opened and set aside for
// new ones: their new paths, empty for a sound file.
struct StoreFilesSetAside {
  std::wstring clipCache;
  std::wstring presets;
};

// Creates the store and opens it on the data folder; Open's failure is
// returned and the store destroyed. setAside (may be null) receives the
// files set aside.
[[nodiscard]] HRESULT CreateCatalogInfoManager(IYolCatalogInfoManager** out,
                                               const CatalogInfoManagerArguments& arguments, IJovLogWriter* log,
                                               StoreFilesSetAside* setAside = nullptr);
// The placeholder store with the same arguments.
[[nodiscard]] HRESULT CreateDummyCatalogInfoManager(IYolCatalogInfoManager** out,
                                                    const CatalogInfoManagerArguments& arguments, IJovLogWriter* log);

class CCatalogInfoManager
    : public platform::ComObject<IYolCatalogInfoManager, IYolCatalogInfoManager2, IYolSaveStillSetting> {
 public:
  CCatalogInfoManager(const CatalogInfoManagerArguments& arguments, IJovLogWriter* log);
  ~CCatalogInfoManager() override;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT GetCatalogInfoManagerClsId(GUID* clsid) noexcept override;
  INT IsOpen() noexcept override;
  void CloseIfFileMissing() noexcept override;
  INT GetImageIndex(INT category) noexcept override;
  HRESULT IsCatalogNameExistsIgnoreCase(LPCWSTR name, BOOL* exists) noexcept override;
  HRESULT GetCatalogInfo(LPCWSTR name, IYolCatalogInfo** preset) noexcept override;
  HRESULT GetLibraryCatalogInfo(IYolCatalogInfo** preset) noexcept override;
  HRESULT GetFavoritesCatalogInfo(IYolCatalogInfo** preset) noexcept override;
  ULONG GetUserCatalogInfoCount() noexcept override;
  HRESULT GetUserCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept override;
  ULONG GetRemovableCatalogInfoCount() noexcept override;
  HRESULT GetRemovableCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept override;
  ULONG GetSmartCatalogInfoCount() noexcept override;
  HRESULT GetSmartCatalogInfo(ULONG index, IYolCatalogInfo** preset) noexcept override;
  HRESULT SortUserCatalogInfo(ULONG count, const LPCWSTR* names) noexcept override;
  HRESULT AddCatalogInfo(IYolCatalogInfo* preset) noexcept override;
  HRESULT UpdateCatalogInfo(LPCWSTR oldName, IYolCatalogInfo* preset) noexcept override;
  HRESULT DeleteCatalogInfo(LPCWSTR name) noexcept override;
  HRESULT ResetParseStatus() noexcept override;
  HRESULT GetSaveStillSetting(IYolSaveStillSetting** setting) noexcept override;

  LPCWSTR GetLibraryName() noexcept override { return arguments_.libraryName.c_str(); }
  LPCWSTR GetFavoritesName() noexcept override { return arguments_.favoritesName.c_str(); }

  HRESULT GetStillFolder(LPWSTR buffer, ULONG* length) noexcept override;
  HRESULT GetThumbnailFolder(LPWSTR buffer, ULONG* length) noexcept override;

  [[nodiscard]] virtual HRESULT Open(const std::wstring& dataFolder) noexcept;
  [[nodiscard]] virtual HRESULT Close();
  const StoreFilesSetAside& FilesSetAside() const { return setAside_; }

 private:
  // Runs body(impl, transaction) under the lock on an open store inside one
  // transaction; closed is the answer of a closed store, E_FAIL (or 0) of a
  // transaction that cannot begin. What body throws passes on, the
  // transaction rolled back.
  template <typename Result, typename Body>
  Result WithDatabase(Result closed, Result notBegun, Body body);
  [[nodiscard]] HRESULT PresetAt(const INT* kinds, size_t kindCount, ULONG index, IYolCatalogInfo** preset);

  CJovLog log_;
  CCritSec lock_;
  CatalogInfoManagerArguments arguments_;
  std::wstring databasePath_;
  std::wstring dataFolder_;
  platform::ComPtr<IYolClipCacheControl> clipCache_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<CCatalogInfoManagerImpl> impl_;
  StoreFilesSetAside setAside_;
};

class CDummyCatalogInfoManager final : public CCatalogInfoManager {
 public:
  using CCatalogInfoManager::CCatalogInfoManager;
  HRESULT Open(const std::wstring&) noexcept override { return S_OK; }
  HRESULT Close() override { return S_OK; }
};
