#include "common/exporters/JovExporterLoader.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>

#include "common/log/JovLog.h"
#include "common/plugins/PluginFolderLoader.h"

namespace {

void LogExporterVersion(IJovExporter* exporter, const platform::Module& module, const CJovLog& log) {
  _JOV_EXPORTER_DESC desc{};
  if (SUCCEEDED(exporter->GetExporterDesc(&desc))) {
    log.Info(L"  Name                    : %s", desc.name ? desc.name : L"");
    log.Info(L"  Localized Name          : %s", desc.localizedName ? desc.localizedName : L"");
  }
  const auto fileVersion = module.Export<JovExporterFileVersionFunction>(kJovExporterFileVersionExport);
  const wchar_t* version = fileVersion ? fileVersion() : nullptr;
  if (version && *version) log.Info(L"  File Version            : %s", version);
}

void CreateFromEnumerator(CreateJovEnumExporterFunction createEnum, const platform::Module& module,
                          IJovProductPlayerSetting* product, const CJovLog& log, JovExporterList& created) {
  platform::ComPtr<IJovEnumExporter> enumerator;
  if (FAILED(createEnum(enumerator.ReleaseAndGetAddressOf(), product, log.Get())) || !enumerator) {
    log.Warn(L"CreateJovEnumExporter() failed");
    return;
  }
  for (;;) {
    if (created.size() == kMaxExportersPerModule) {
      log.Warn(L"IJovExporter::Next() stopped after %zu exporters", created.size());
      return;
    }
    platform::ComPtr<IJovExporter> exporter;
    const HRESULT hr = enumerator->Next(exporter.ReleaseAndGetAddressOf());
    if (hr == S_FALSE) return;
    if (hr != S_OK || !exporter) {
      log.Warn(L"IJovExporter::Next() failed");
      return;
    }
    LogExporterVersion(exporter.Get(), module, log);
    created.push_back(std::move(exporter));
  }
}

std::wstring FoldedName(IJovExporter* exporter) {
  _JOV_EXPORTER_DESC desc{};
  if (FAILED(exporter->GetExporterDesc(&desc)) || !desc.name) return {};
  std::wstring name = desc.name;
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return name;
}

}  // namespace

HRESULT LoadJovExportersFromFolder(const std::filesystem::path& folder, IJovProductPlayerSetting* product,
                                   IJovLogWriter* logWriter, JovExporterModuleList& modules,
                                   JovExporterList& exporters) {
  const CJovLog log(logWriter);
  log.Info(L"enumerate exporters");
  LoadPluginFolder(folder, ".jovex", L"exporter", log,
                   [&](const std::filesystem::path& path, std::shared_ptr<platform::Module> module) {
                     if (SUCCEEDED(LoadExportersFromModule(*module, product, logWriter, exporters)))
                       modules.push_back({path, std::move(module)});
                   });
  SortJovExporters(exporters);
  return S_OK;
}

HRESULT LoadExportersFromModule(const platform::Module& module, IJovProductPlayerSetting* product,
                                IJovLogWriter* logWriter, JovExporterList& exporters) {
  const CJovLog log(logWriter);
  JovExporterList created;
  if (const auto createEnum = module.Export<CreateJovEnumExporterFunction>(kCreateJovEnumExporterExport)) {
    CreateFromEnumerator(createEnum, module, product, log, created);
  } else if (const auto create = module.Export<CreateJovExporterFunction>(kCreateJovExporterExport)) {
    platform::ComPtr<IJovExporter> exporter;
    if (FAILED(create(exporter.ReleaseAndGetAddressOf(), product, logWriter)) || !exporter) {
      log.Warn(L"CreateJovExporter() failed");
    } else {
      LogExporterVersion(exporter.Get(), module, log);
      created.push_back(std::move(exporter));
    }
  } else {
    log.Warn(L"no exporter creating function. dll might not be exporter");
    return E_FAIL;
  }
  if (created.empty()) {
    log.Warn(L"cannot create importer");
    return E_FAIL;
  }
  exporters.insert(exporters.end(), created.begin(), created.end());
  return S_OK;
}

void SortJovExporters(JovExporterList& exporters) {
  std::vector<std::pair<std::wstring, platform::ComPtr<IJovExporter>>> keyed;
  keyed.reserve(exporters.size());
  for (auto& exporter : exporters) keyed.emplace_back(FoldedName(exporter.Get()), std::move(exporter));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < keyed.size(); ++i) exporters[i] = std::move(keyed[i].second);
}
