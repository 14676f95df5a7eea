/*
 * Turns the subkeys of one machine-wide registry key into plug-in records. EnumAnalysisPlugins
 * lists the subkeys, opens each by its full path and fills a record through ReadValue, which maps
 * a failed read to an empty string. A failure on the parent key ends the call with the list as it
 * came; a failure on one subkey skips only that one.
 */
#include "common/plugins/AnalysisPlugins.h"

#include "common/log/JovLog.h"
#include "platform/win/Registry.h"

namespace {

constexpr const wchar_t* kPluginsKey = L"SOFTWARE\\Halden\\Quillon\\Plugins";
// The buffer each value was read into, terminator included.
constexpr size_t kValueBytes = 4096;

std::wstring ReadValue(const platform::RegistryKey& key, const wchar_t* name) {
  std::wstring value;
  // A value of 2,047 characters gives (2047 + 1) * 2 = 4096 bytes and is kept; one of 2,048 gives
  // 4098 and comes back empty, not cut short.
  if (FAILED(key.GetString(name, value)) || (value.size() + 1) * sizeof(char16_t) > kValueBytes) return {};
  return value;
}

}  // namespace

LONG EnumAnalysisPlugins(IJovLogWriter* log, AnalysisPluginList& plugins) {
  const CJovLog logger(log);
  // The store has one view: the 64-bit and 32-bit keys of Windows are one here.
  platform::RegistryKey root;
  // Unlike a failed listing below, this return leaves no log line.
  if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine, kPluginsKey, root))) return 0;
  std::vector<std::wstring> names;
  if (HRESULT hr = root.SubKeyNames(names); FAILED(hr)) {
    logger.Error(L"enum analysis plugin error. error code : %d", static_cast<int>(hr));
    return 0;
  }
  for (const std::wstring& name : names) {
    platform::RegistryKey key;
    if (FAILED(platform::RegistryKey::Open(platform::RegistryRoot::LocalMachine,
                                           std::wstring(kPluginsKey) + L"\\" + name, key)))
      continue;
    auto plugin = std::make_shared<ANALYSIS_PLUGIN_INFO>();
    plugin->PluginName = ReadValue(key, L"PluginName");
    plugin->DisplayName = ReadValue(key, L"DisplayName");
    plugin->Description = ReadValue(key, L"Description");
    plugin->InstallPath = ReadValue(key, L"InstallPath");
    plugin->Type = ReadValue(key, L"Type");
    logger.Info(L"analysis plugin detected. PluginName : %s, DisplayName : %s, InstallPath : %s, Type : %s",
                plugin->PluginName.c_str(), plugin->DisplayName.c_str(), plugin->InstallPath.c_str(),
                plugin->Type.c_str());
    // The record is added even if all its values came back empty.
    plugins.push_back(std::move(plugin));
  }
  return 0;
}
