/*
 * Loads the importer plug-ins of a folder and gathers their importers into one list, with a second
 * list that keeps the libraries loaded. LoadPluginFolder passes each library to
 * CreateImportersFromModule, which uses the enumerator export if there is one and the
 * single-importer export otherwise. A library is recorded only if it yielded an importer.
 */
#include "YolFileBrowser/importers/ImporterHost.h"

#include <string>
#include <system_error>

#include "common/plugins/PluginFolderLoader.h"

namespace {

// Importers obtained before a failure stay in created, so an enumerator that breaks off after
// three still contributes those three.
void CreateFromEnumerator(CreateYolEnumImporterFunction createEnum, IYolProductBrowserSetting* product,
                          const CJovLog& log, ImporterList& created) {
  platform::ComPtr<IYolEnumImporter> enumerator;
  if (FAILED(createEnum(enumerator.ReleaseAndGetAddressOf(), product, log.Get())) || !enumerator) {
    log.Warn(L"pCreateYolEnumImporter() failed");
    return;
  }
  for (;;) {
    // The limit is tested before Next is called, so after 64 importers a 65th is never requested.
    if (created.size() == kMaxImportersPerModule) {
      log.Warn(L"IYolImporter::Next() stopped after %zu importers", created.size());
      return;
    }
    platform::ComPtr<IYolImporter> importer;
    const HRESULT hr = enumerator->Next(importer.ReleaseAndGetAddressOf());
    // S_FALSE is the regular end of the enumeration; any other code but S_OK, or S_OK with a null
    // importer, counts as a failure.
    if (hr == S_FALSE) return;
    if (hr != S_OK || !importer) {
      log.Warn(L"IYolImporter::Next() failed");
      return;
    }
    LogImporterInfo(importer.Get(), log);
    created.push_back(std::move(importer));
  }
}

}  // namespace

HRESULT LoadImporters(IYolProductBrowserSetting* product, IJovLogWriter* log, ImporterModuleList& modules,
                      ImporterList& importers) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    CJovLog(log).Error(L"load importer : the program's own file cannot be read, no importer is loaded");
    return S_OK;
  }
  return LoadImportersFromFolder(program.parent_path(), product, log, modules, importers);
}

HRESULT LoadImportersFromFolder(const std::filesystem::path& folder, IYolProductBrowserSetting* product,
                                IJovLogWriter* logWriter, ImporterModuleList& modules, ImporterList& importers) {
  const CJovLog log(logWriter);
  log.Info(L"load importer");
  LoadPluginFolder(folder, ".yoli", L"importer", log,
                   [&](const std::filesystem::path& path, std::shared_ptr<platform::Module> owner) {
                     // When no importer comes out, owner is not stored and this reference to the
                     // library ends with the callback.
                     if (SUCCEEDED(CreateImportersFromModule(*owner, product, logWriter, importers)))
                       modules.push_back({path, std::move(owner)});
                   });
  return S_OK;
}

// The single-importer export is not tried as a fallback when the enumerator exists but yields
// nothing. Results collect in a local list, so importers is untouched on failure.
HRESULT CreateImportersFromModule(const platform::Module& module, IYolProductBrowserSetting* product,
                                  IJovLogWriter* logWriter, ImporterList& importers) {
  const CJovLog log(logWriter);
  ImporterList created;
  if (const auto createEnum = module.Export<CreateYolEnumImporterFunction>(kCreateYolEnumImporterExport)) {
    CreateFromEnumerator(createEnum, product, log, created);
  } else if (const auto create = module.Export<CreateYolImporterFunction>(kCreateYolImporterExport)) {
    platform::ComPtr<IYolImporter> importer;
    if (FAILED(create(importer.ReleaseAndGetAddressOf(), product, logWriter)) || !importer) {
      log.Warn(L"CreateYolImporter() failed");
    } else {
      LogImporterInfo(importer.Get(), log);
      created.push_back(std::move(importer));
    }
  } else {
    log.Warn(L"no importer creating function. dll might not be importer");
    return E_FAIL;
  }
  if (created.empty()) {
    log.Warn(L"cannot create importer");
    return E_FAIL;
  }
  // Copying the pointers adds a reference for each importer; those held by created are dropped on
  // return.
  importers.insert(importers.end(), created.begin(), created.end());
  return S_OK;
}

void LogImporterInfo(IYolImporter* importer, const CJovLog& log) {
  // The zeroed structure makes a name the importer leaves unset null, which is logged as empty
  // text.
  IMPORTER_DESC desc{};
  if (SUCCEEDED(importer->GetImporterDesc(&desc))) {
    log.Info(L"  Name                    : %s", desc.name ? desc.name : L"");
    log.Info(L"  Localized Name          : %s", desc.localizedName ? desc.localizedName : L"");
  }
  // Plug-in files carry no version resource here; the line keeps its place
  // in the log with an empty version.
  log.Info(L"  File Version            : %s", L"");
}
