// A browser plug-in for the main frame's tests, built in several kinds:
// PLUGIN_LOGIN_PRESET logs in "alice" with a preset and a label of its own,
// PLUGIN_LOGIN_FAILS refuses the log-in, PLUGIN_NO_FACTORY offers no class
// factory, PLUGIN_IMPORTERS gives the importers "Beta" and "alpha" and a
// placeholder preset store, PLUGIN_APP_ICON replaces the application icon by
// a plain square of kTestPluginIconColour, and without a kind it offers
// nothing beyond the plug-in object.
#include <string>

#include "TestPluginProbe.h"
#include "YolBrowserPlugin.h"
#include "platform/com/ComObject.h"
#ifdef PLUGIN_IMPORTERS
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#endif
#ifdef PLUGIN_APP_ICON
#include <QIcon>
#include <QPixmap>
#endif
#include "platform/com/Export.h"

namespace {

#if defined(PLUGIN_LOGIN_PRESET) || defined(PLUGIN_LOGIN_FAILS)
// Builds a plug-in library whose kind is fixed by a macro at compile time. The browser enters
// through DllGetClassObject, gets a TestPluginFactory from it and has that make the TestPlugin.
// PLUGIN_FACES lists the interfaces the plug-in answers to, so it must change together with the
// guarded methods in TestPlugin. In the importer kind the plug-in also makes TestImporter objects,
// which note the reader settings they are given and show them to a test through
// ITestImporterProbe.
#define PLUGIN_FACES IYolPluginLogin, IYolPluginLoginPreset, IYolPluginCommandLine
#elif defined(PLUGIN_IMPORTERS)
#define PLUGIN_FACES IYolPluginImporters, IYolPluginCatalogs, IYolPluginCommandLine
#elif defined(PLUGIN_APP_ICON)
#define PLUGIN_FACES IYolPluginAppIcon, IYolPluginCommandLine
#else
// The command-line face is part of every kind, so SetCommandLine has an interface method to
// override in each build.
#define PLUGIN_FACES IYolPluginCommandLine
#endif

// An importer that only names itself and keeps what the browser told it.
class TestImporter final : public platform::ComObject<IYolImporter, IYolImporter3, IYolImporter4, IYolImporterLogWriter,
                                                      ITestImporterProbe> {
 public:
  explicit TestImporter(std::wstring name) : name_(std::move(name)) {}

  // The description points into name_, so its texts last only as long as the importer does.
  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = {name_.c_str(), GUID{}, 0, 0, name_.c_str(), L""};
    return S_OK;
  }
  HRESULT ClearClips() noexcept override { return S_OK; }
  HRESULT RegisterClips(ULONG, IYolClipInfo**) noexcept override { return S_OK; }
  HRESULT RemoveClip(IYolClipInfo*) noexcept override { return S_OK; }
  ULONG GetClipCount() noexcept override { return 0; }
  // The importer never holds a clip, so with a count of 0 every index is out of range.
  HRESULT GetClip(ULONG, IYolClipInfo**) noexcept override { return E_INVALIDARG; }
  // Reports success without ever calling the callback.
  HRESULT StartCheck(CheckClipInfoNotifyCallback, void*) noexcept override { return S_OK; }
  HRESULT StopCheck() noexcept override { return S_OK; }
  HRESULT CommitCheck() noexcept override { return S_OK; }
  HRESULT AddFolder(IYolWatchFolderSetting*) noexcept override { return S_OK; }
  HRESULT ClearFolders() noexcept override { return S_OK; }

  HRESULT SetFileReaderType(INT type) noexcept override {
    readerType_ = type;
    return S_OK;
  }
  HRESULT SetFileReaderUseIndexMode(INT mode) noexcept override {
    indexMode_ = mode;
    return S_OK;
  }
  HRESULT SetFileReaderUseTimeBasedSeek(INT seek) noexcept override {
    timeBasedSeek_ = seek;
    return S_OK;
  }
  // Notes only whether a writer was given. It takes no reference, so the writer's lifetime is
  // unaffected, and a later null turns the answer back to FALSE.
  HRESULT SetLogWriter(IJovLogWriter* log) noexcept override {
    hasLog_ = log != nullptr;
    return S_OK;
  }

  INT ReaderType() override { return readerType_; }
  INT IndexMode() override { return indexMode_; }
  INT TimeBasedSeek() override { return timeBasedSeek_; }
  BOOL HasLogWriter() override { return hasLog_; }

 private:
  std::wstring name_;
  // -1 means that the browser never called the setter, which a test can then tell from a 0 that
  // was passed in.
  INT readerType_ = -1;
  INT indexMode_ = -1;
  INT timeBasedSeek_ = -1;
  BOOL hasLog_ = FALSE;
};

class TestPlugin final : public platform::ComObject<IYolBrowserPlugin, PLUGIN_FACES> {
 public:
#if defined(PLUGIN_LOGIN_PRESET) || defined(PLUGIN_LOGIN_FAILS)
  // A refused log-in leaves the output untouched. The name handed out otherwise is a literal in
  // this library, so it is valid only while the library stays loaded.
  HRESULT Login(INT*, const wchar_t** userName) noexcept override {
#ifdef PLUGIN_LOGIN_FAILS
    (void)userName;
    return E_ACCESSDENIED;
#else
    *userName = L"alice";
    return S_OK;
#endif
  }
  HRESULT GetPreset(GUID* store, const wchar_t** name) noexcept override {
    *store = CLSID_YolLocalCatalogInfoManager;
    *name = L"Login preset";
    return S_OK;
  }
  HRESULT GetUserLabel(const wchar_t** label) noexcept override {
    *label = L"STAFF";
    return S_OK;
  }
#endif
#ifdef PLUGIN_IMPORTERS
  // The importers and the stores count alike: two each.
  INT GetCount() noexcept override { return 2; }
  // The names tell two sort orders apart: by character code "Beta" comes first (B is 66, a is 97),
  // while ignoring case "alpha" does.
  HRESULT GetImporter(INT index, IYolImporter** out) noexcept override {
    if (index < 0 || index > 1) return E_INVALIDARG;
    // NoInit stands where the factories below pass a callback: the importer is complete once its
    // constructor has the name.
    return platform::CreateComObject<TestImporter>(out, platform::NoInit{},
                                                   std::wstring(index == 0 ? L"Beta" : L"alpha"));
  }
  HRESULT GetCatalog(INT index, IYolCatalogInfoManager** out) noexcept override {
    // The second store is counted by GetCount but can never be made, so the browser meets a
    // failure in the middle of its list.
    if (index == 1) return E_FAIL;
    const CatalogInfoManagerArguments arguments{kTestPluginStore, L"/nonexistent", L"Plug-in", L"Plug-in favourites",
                                                L""};
    return CreateDummyCatalogInfoManager(out, arguments, nullptr);
  }
#endif
#ifdef PLUGIN_APP_ICON
  HRESULT GetIcon(QIcon* icon) noexcept override {
    QPixmap square(32, 32);
    // fromRgb ignores the alpha byte, so 0x2A6FB4 gives an opaque colour with red 0x2A, green 0x6F
    // and blue 0xB4.
    square.fill(QColor::fromRgb(kTestPluginIconColour));
    *icon = QIcon(square);
    return S_OK;
  }
#endif
  // The plug-in object's own slot and the catalogue face's first one.
  HRESULT Reserved() noexcept override { return E_NOTIMPL; }
  HRESULT OptionsApplied() noexcept override { return S_OK; }
  HRESULT SetCommandLine(const wchar_t*) noexcept override { return S_OK; }
};

class TestPluginFactory final : public platform::ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) noexcept override {
    // Aggregation is not supported, so an outer object is refused before anything is made.
    if (outer) return E_FAIL;
    // The output is treated as an IYolBrowserPlugin pointer, which is right for that interface
    // alone. The callback therefore answers E_NOINTERFACE to any other id, IUnknown included.
    return platform::CreateComObject<TestPlugin, IYolBrowserPlugin>(
        reinterpret_cast<IYolBrowserPlugin**>(out),
        [&](TestPlugin&) { return iid == IID_IYolBrowserPlugin ? S_OK : E_NOINTERFACE; });
  }
  HRESULT LockServer(BOOL) noexcept override { return S_OK; }
};

}  // namespace

// The function is exported in every kind. With PLUGIN_NO_FACTORY the library still loads and the
// entry point is found, but asking for the factory fails.
PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
#ifdef PLUGIN_NO_FACTORY
  (void)clsid;
  (void)iid;
  (void)out;
  return E_FAIL;
#else
  if (clsid != CLSID_YolBrowserPlugin) return E_FAIL;
  // As in CreateInstance, one exact interface id is accepted, because the output is cast to that
  // type.
  return platform::CreateComObject<TestPluginFactory, IClassFactory>(
      reinterpret_cast<IClassFactory**>(out),
      [&](TestPluginFactory&) { return iid == IID_IClassFactory ? S_OK : E_NOINTERFACE; });
#endif
}
