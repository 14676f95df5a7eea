/*
 * Finds the first plug-in library in a folder that passes the file checks and produces an object,
 * and returns that object with the record that keeps its library loaded. The folder is judged
 * first, then each candidate goes through CreatePlugin until one succeeds.
 */
#include "YolFileBrowser/mainframe/BrowserPluginLoader.h"

#include <sys/stat.h>
#include <unistd.h>

#include "YolBrowserPlugin.h"
#include "common/log/JovLog.h"
#include "common/plugins/ImporterPluginFile.h"
#include "platform/text/Utf.h"

namespace {

std::wstring WideOf(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

// stat follows links, so a linked folder is judged by its target. A missing folder, or a path that
// is no folder, is turned down without a log line.
bool IsTrustedFolder(const std::filesystem::path& folder, const CJovLog& log) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  // The owner must be the effective user of the process or root.
  if (status.st_uid != geteuid() && status.st_uid != 0) {
    log.Warn(L"plugin folder refused : %s : owned by another user", WideOf(folder).c_str());
    return false;
  }
  // Mode 0755 passes; 0775 has the group write bit and is refused.
  if (status.st_mode & (S_IWGRP | S_IWOTH)) {
    log.Warn(L"plugin folder refused : %s : writable by group or others", WideOf(folder).c_str());
    return false;
  }
  return true;
}

// The library's plug-in object, or null; the record keeps library and factory.
platform::ComPtr<IUnknown> CreatePlugin(const std::filesystem::path& path, CComLoader& library, const CJovLog& log) {
  ImporterPluginFile file;
  PluginFileVerdict verdict = file.Check(path);
  if (verdict == PluginFileVerdict::Accepted) {
    if (FAILED(library.module.LoadPath(path))) return {};
    // The path is checked again after loading, since it could have come to name a different file
    // since the first check.
    verdict = file.StillNamedBy(path);
  }
  if (verdict != PluginFileVerdict::Accepted) {
    log.Warn(L"plugin refused : %s : %s", WideOf(path).c_str(), PluginFileVerdictText(verdict));
    return {};
  }
  const auto getClassObject = library.module.Export<DllGetClassObjectFunction>("DllGetClassObject");
  if (!getClassObject ||
      FAILED(getClassObject(CLSID_YolBrowserPlugin, IID_IClassFactory, library.factory.ReleaseAndGetVoidAddress())))
    return {};
  platform::ComPtr<IUnknown> plugin;
  if (FAILED(library.factory->CreateInstance(nullptr, IID_IYolBrowserPlugin, plugin.ReleaseAndGetVoidAddress())))
    return {};
  return plugin;
}

}  // namespace

BrowserPlugin LoadBrowserPlugin(const std::filesystem::path& folder, IJovLogWriter* log, const wchar_t* commandLine) {
  const CJovLog logger(log);
  BrowserPlugin loaded;
  if (!IsTrustedFolder(folder, logger)) return loaded;
  std::error_code folderError;
  for (const std::filesystem::path& path : FindPluginFiles(folder, ".cpi", folderError)) {
    // Each candidate gets a fresh record. When it fails, the record ends with this pass of the
    // loop, releasing any factory first and then the library.
    auto library = std::make_shared<CComLoader>();
    platform::ComPtr<IUnknown> plugin = CreatePlugin(path, *library, logger);
    if (!plugin) continue;
    // A plug-in that refuses the log or the command line goes on without it.
    if (auto writer = platform::QueryAs<IYolPluginLogWriter>(plugin.Get())) (void)writer->SetLogWriter(log);
    if (auto line = platform::QueryAs<IYolPluginCommandLine>(plugin.Get()))
      (void)line->SetCommandLine(commandLine ? commandLine : L"");
    logger.Info(L"browser plugin loaded : %s", WideOf(path.filename()).c_str());
    loaded.object = std::move(plugin);
    // The record must live as long as the object, whose code is in that library.
    loaded.libraries.push_back(std::move(library));
    break;
  }
  return loaded;
}
