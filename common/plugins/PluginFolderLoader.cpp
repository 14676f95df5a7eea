/*
 * Takes each candidate file through check, load and second check before the handler sees it. A
 * failure at one of these steps is logged and moves on to the next file, so one bad plug-in does
 * not stop the rest.
 */
#include "common/plugins/PluginFolderLoader.h"

#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "common/plugins/ImporterPluginFile.h"
#include "platform/text/Utf.h"

void LoadPluginFolder(const std::filesystem::path& folder, std::string_view extension, const wchar_t* kind,
                      const CJovLog& log, const LoadedPluginHandler& loaded) {
  std::error_code folderError;
  const std::vector<std::filesystem::path> files = FindPluginFiles(folder, extension, folderError);
  // Only a warning: files listed before the error are still tried.
  if (folderError) log.Warn(L"cannot read the %s folder : %s", kind, platform::Utf8ToWide(folder.string()).c_str());
  for (const std::filesystem::path& path : files) {
    const std::wstring name = platform::Utf8ToWide(path.string());
    log.Info(L"find %s : %s", kind, name.c_str());

    // Declared inside the loop so that its descriptor stays open past the load and StillNamedBy.
    ImporterPluginFile file;
    PluginFileVerdict verdict = file.Check(path);
    if (verdict != PluginFileVerdict::Accepted) {
      log.Warn(L"%s refused : %s : %s", kind, name.c_str(), PluginFileVerdictText(verdict));
      continue;
    }
    auto module = std::make_shared<platform::Module>();
    if (FAILED(module->LoadPath(path))) {
      log.Error(L"LoadLibrary() failed : %s", name.c_str());
      continue;
    }
    // The load went by path, not by the open descriptor, so the path is compared again. On a
    // mismatch the module's only owner here goes out of scope.
    verdict = file.StillNamedBy(path);
    if (verdict != PluginFileVerdict::Accepted) {
      log.Warn(L"%s refused : %s : %s", kind, name.c_str(), PluginFileVerdictText(verdict));
      continue;
    }
    loaded(path, std::move(module));
  }
}
