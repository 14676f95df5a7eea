#pragma once
// One search folder of a preset and how it is read: the importer plug-in
// that reads it, whether sub-folders are searched, the network share's
// credentials, the password of protected content and the analysis plug-in of
// its clips. The importer plug-ins receive it from the browser core and call
// it by slot, so the order of the methods is fixed.
//
// Threads: no lock. Values are set before the object is shared and only read
// afterwards, from any thread; reference counting is atomic.

#include "YolCatalogInfoManager.h"
#include "platform/com/Unknown.h"

// Setters copy their argument and return S_OK (E_POINTER for a null GUID); a
// null text is kept as the empty text. Text getters return the object's own
// text, valid until that value is set again or the object goes.
struct IYolWatchFolderSetting : IUnknown {
  // The preset the folder belongs to.
  [[nodiscard]] virtual HRESULT SetCatalogName(LPCWSTR name) noexcept = 0;
  virtual LPCWSTR GetCatalogName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetCatalogGuid(const GUID* guid) noexcept = 0;
  virtual const GUID* GetCatalogGuid() noexcept = 0;
  // The preset's store, held without a reference.
  [[nodiscard]] virtual HRESULT SetCatalogInfoManager(IYolCatalogInfoManager* manager) noexcept = 0;
  virtual IYolCatalogInfoManager* GetCatalogInfoManager() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetImporterName(LPCWSTR name) noexcept = 0;
  virtual LPCWSTR GetImporterName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetImporterGuid(const GUID* guid) noexcept = 0;
  virtual const GUID* GetImporterGuid() noexcept = 0;
  // A local or UNC path.
  [[nodiscard]] virtual HRESULT SetFolderPath(LPCWSTR path) noexcept = 0;
  virtual LPCWSTR GetFolderPath() noexcept = 0;
  // The network share's user and password, in clear.
  [[nodiscard]] virtual HRESULT SetUserNamePassword(LPCWSTR user, LPCWSTR password) noexcept = 0;
  // Both are written (E_POINTER and nothing written when either is null).
  [[nodiscard]] virtual HRESULT GetUserNamePassword(LPCWSTR* user, LPCWSTR* password) noexcept = 0;
  // Non-zero (the default): sub-folders are searched and watched too.
  virtual HRESULT SetSearchSubFolder(INT search) noexcept = 0;
  virtual INT GetSearchSubFolder() noexcept = 0;
  // The password of protected content files, in clear.
  [[nodiscard]] virtual HRESULT SetUserEncryptionPassword(LPCWSTR password) noexcept = 0;
  virtual LPCWSTR GetUserEncryptionPassword() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAnalysisPluginName(LPCWSTR name) noexcept = 0;
  virtual LPCWSTR GetAnalysisPluginName() noexcept = 0;

 protected:
  ~IYolWatchFolderSetting() = default;
};
PLATFORM_INTERFACE_ID(IYolWatchFolderSetting, "A389B627-3478-4EF4-8358-893F2BB98132");
