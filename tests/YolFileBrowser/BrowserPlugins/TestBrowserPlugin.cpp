// A browser plug-in for the main frame's tests, built in several kinds:
// PLUGIN_LOGIN_PRESET logs in "alice" with a preset and a label of its own,
// PLUGIN_LOGIN_FAILS refuses the log-in, PLUGIN_NO_FACTORY offers no class
// factory, and without a kind it offers nothing beyond the plug-in object.
#include "YolBrowserPlugin.h"
#include "platform/com/ComObject.h"
#include "platform/com/Export.h"

namespace {

#if defined(PLUGIN_LOGIN_PRESET) || defined(PLUGIN_LOGIN_FAILS)
#define PLUGIN_FACES IYolPluginLogin, IYolPluginLoginPreset, IYolPluginCommandLine
#else
#define PLUGIN_FACES IYolPluginCommandLine
#endif

class TestPlugin final : public platform::ComObject<IYolBrowserPlugin, PLUGIN_FACES> {
 public:
#if defined(PLUGIN_LOGIN_PRESET) || defined(PLUGIN_LOGIN_FAILS)
  HRESULT Login(INT*, const wchar_t** userName) override {
#ifdef PLUGIN_LOGIN_FAILS
    (void)userName;
    return E_ACCESSDENIED;
#else
    *userName = L"alice";
    return S_OK;
#endif
  }
  HRESULT GetPreset(GUID* store, const wchar_t** name) override {
    *store = CLSID_YolLocalCatalogInfoManager;
    *name = L"Login preset";
    return S_OK;
  }
  HRESULT GetUserLabel(const wchar_t** label) override {
    *label = L"STAFF";
    return S_OK;
  }
#endif
  HRESULT SetCommandLine(const wchar_t*) override { return S_OK; }
};

class TestPluginFactory final : public platform::ComObject<IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer) return E_FAIL;
    return platform::CreateComObject<TestPlugin, IYolBrowserPlugin>(
        reinterpret_cast<IYolBrowserPlugin**>(out),
        [&](TestPlugin&) { return iid == IID_IYolBrowserPlugin ? S_OK : E_NOINTERFACE; });
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
#ifdef PLUGIN_NO_FACTORY
  (void)clsid;
  (void)iid;
  (void)out;
  return E_FAIL;
#else
  if (clsid != CLSID_YolBrowserPlugin) return E_FAIL;
  return platform::CreateComObject<TestPluginFactory, IClassFactory>(
      reinterpret_cast<IClassFactory**>(out),
      [&](TestPluginFactory&) { return iid == IID_IClassFactory ? S_OK : E_NOINTERFACE; });
#endif
}
