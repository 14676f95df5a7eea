#pragma once
// The browser plug-in contract. A browser plug-in is a "*.cpi" library in
// the program folder whose DllGetClassObject gives a class factory for
// CLSID_YolBrowserPlugin; the object it makes answers IYolBrowserPlugin and
// whichever of the faces below it offers. The browser calls them by slot, so
// their order is fixed. Texts handed out stay the plug-in's; the browser
// copies them at once.
//
// Threads: the browser calls a plug-in on its UI thread only.

#include "JovLogWriter.h"
#include "YolCatalogInfoManager.h"
#include "YolImporter.h"
#include "platform/com/Unknown.h"

class QIcon;

inline constexpr GUID CLSID_YolBrowserPlugin = platform::MakeGuid("7C7015A9-684A-4679-BC19-DC8158567785");

struct IYolBrowserPlugin : IUnknown {
  // Not called by the browser.
  [[nodiscard]] virtual HRESULT Reserved() noexcept = 0;
  // Told after the browser options closed with OK; the answer is not used.
  [[nodiscard]] virtual HRESULT OptionsApplied() noexcept = 0;

 protected:
  ~IYolBrowserPlugin() = default;
};
PLATFORM_INTERFACE_ID(IYolBrowserPlugin, "D9EEEF9D-2DF4-40F0-82E5-CA148992264E");

struct IYolPluginLogWriter : IUnknown {
  [[nodiscard]] virtual HRESULT SetLogWriter(IJovLogWriter* log) noexcept = 0;

 protected:
  ~IYolPluginLogWriter() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginLogWriter, "546D388E-BD86-4DDB-AC86-9CB2F0E4D715");

struct IYolPluginCommandLine : IUnknown {
  // The whole process command line.
  [[nodiscard]] virtual HRESULT SetCommandLine(const wchar_t* commandLine) noexcept = 0;

 protected:
  ~IYolPluginCommandLine() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginCommandLine, "D6DE2355-9E71-4D54-B7CA-3B46D78D1B54");

struct IYolPluginLogin : IUnknown {
  // A failure keeps the browser from opening. userName may come back null.
  [[nodiscard]] virtual HRESULT Login(INT* reserved, const wchar_t** userName) noexcept = 0;

 protected:
  ~IYolPluginLogin() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginLogin, "B512DFD4-8321-43B9-8D6F-B6EE7EA28859");

struct IYolPluginLoginPreset : IUnknown {
  // The preset to select after the log-in, by its store's class id and name.
  [[nodiscard]] virtual HRESULT GetPreset(GUID* storeClassId, const wchar_t** presetName) noexcept = 0;
  // Replaces the "LOGIN ID" label of the menu bar.
  [[nodiscard]] virtual HRESULT GetUserLabel(const wchar_t** label) noexcept = 0;

 protected:
  ~IYolPluginLoginPreset() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginLoginPreset, "E88FEE51-AD25-4526-8BE0-E86793B9BF73");

struct IYolPluginAppIcon : IUnknown {
  // Called with the browser's application icon, which the plug-in may replace.
  [[nodiscard]] virtual HRESULT GetIcon(QIcon* icon) noexcept = 0;

 protected:
  ~IYolPluginAppIcon() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginAppIcon, "C4699C0F-6492-4E4C-B47E-A5C4CAFE7C24");

struct IYolPluginImporters : IUnknown {
  virtual INT GetCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetImporter(INT index, IYolImporter** out) noexcept = 0;

 protected:
  ~IYolPluginImporters() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginImporters, "CE72474E-F75B-480E-A10E-801CBF8FB0F8");

// Asked of each importer a plug-in gives.
struct IYolImporterLogWriter : IUnknown {
  [[nodiscard]] virtual HRESULT SetLogWriter(IJovLogWriter* log) noexcept = 0;

 protected:
  ~IYolImporterLogWriter() = default;
};
PLATFORM_INTERFACE_ID(IYolImporterLogWriter, "63B5FDE1-0488-4C95-83B4-B7063DC0DCD5");

struct IYolPluginCatalogs : IUnknown {
  // Not called by the browser.
  [[nodiscard]] virtual HRESULT Reserved() noexcept = 0;
  virtual INT GetCount() noexcept = 0;
  [[nodiscard]] virtual HRESULT GetCatalog(INT index, IYolCatalogInfoManager** out) noexcept = 0;

 protected:
  ~IYolPluginCatalogs() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginCatalogs, "C40FE43B-EE1F-4643-AB6E-D9BD5B3DB1EA");

struct IYolPluginLogoutSetting : IUnknown {
  [[nodiscard]] virtual HRESULT GetLogoutSetting(INT* enabled, INT* seconds) noexcept = 0;

 protected:
  ~IYolPluginLogoutSetting() = default;
};
PLATFORM_INTERFACE_ID(IYolPluginLogoutSetting, "DF76453D-5118-4F9F-A738-F1B926940E3F");
