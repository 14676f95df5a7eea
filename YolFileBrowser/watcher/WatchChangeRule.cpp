/*
 * Two independent tests sort inotify records: one by event mask and file extension, one by the
 * path's place under given folders. The caller carries the set from IgnoredExtensions to
 * IsRelevantChange. Names and plug-in types pass through the same lower-casing, so the lookup can
 * be an exact match.
 */
#include "YolFileBrowser/watcher/WatchChangeRule.h"

#include <sys/inotify.h>

#include <cwctype>

#include "common/plugins/AnalysisPlugins.h"

namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// From the last dot of the last path element; empty when it has none.
std::wstring ExtensionOf(const std::wstring& name) {
  const size_t slash = name.find_last_of(L"/\\");
  const size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return {};
  return name.substr(dot);
}

// SQLite's companions of a store file carry the store's name and a suffix.
std::wstring WithoutJournalSuffix(const std::wstring& extension) {
  // "clips.sqlite3-wal" has the extension ".sqlite3-wal", which is cut to ".sqlite3" and so found
  // in the ignore set.
  for (const std::wstring suffix : {L"-journal", L"-wal", L"-shm"})
    if (extension.size() > suffix.size() && extension.ends_with(suffix))
      return extension.substr(0, extension.size() - suffix.size());
  return extension;
}

}  // namespace

std::set<std::wstring> IgnoredExtensions(IJovLogWriter* log) {
  std::set<std::wstring> ignored = {L".sqlite3"};
  AnalysisPluginList plugins;
  EnumAnalysisPlugins(log, plugins);
  for (const auto& plugin : plugins)
    if (!plugin->Type.empty()) ignored.insert(Lower(L"." + plugin->Type));
  return ignored;
}

bool IsRelevantChange(unsigned mask, const std::wstring& name, const std::set<std::wstring>& ignored) {
  // An overflow record carries no file name, so it must be decided before the extension is looked
  // at.
  if (mask & IN_Q_OVERFLOW) return true;
  if (mask & IN_IGNORED) return false;
  return !ignored.contains(Lower(WithoutJournalSuffix(ExtensionOf(name))));
}

bool IsInOwnFolder(const std::string& path, const std::vector<std::string>& ownFolders) {
  if (path.empty()) return false;
  for (const std::string& folder : ownFolders) {
    if (folder.empty() || !path.starts_with(folder)) continue;
    // The next character must be a slash, or "/data/logs" would count as lying in "/data/log".
    if (path.size() == folder.size() || path[folder.size()] == '/') return true;
  }
  return false;
}
