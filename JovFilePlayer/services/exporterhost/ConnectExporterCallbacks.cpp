#include "JovFilePlayer/services/exporterhost/ConnectExporterCallbacks.h"

#include <string>

#include "JovFilePlayer/services/exporterhost/CEncodeNotifyCallback.h"
#include "JovFilePlayer/services/exporterhost/CFixedDestFolderCallback.h"
#include "common/log/JovLog.h"

namespace {

IJovExporter* FirstExporterWithId(const JovExporterList& exporters, const GUID& id) {
  for (const auto& exporter : exporters) {
    _JOV_EXPORTER_DESC desc{};
    if (SUCCEEDED(exporter->GetExporterDesc(&desc)) && desc.id == id) return exporter.Get();
  }
  return nullptr;
}

void HandSorvandInfo(IServerApiSorvandInfo* sorvand, const JovExporterList& exporters) {
  std::wstring texts[4];
  if (FAILED(sorvand->GetSorvandInfo(&texts[0], &texts[1], &texts[2], &texts[3]))) return;
  for (const auto& exporter : exporters) {
    if (const auto face = platform::QueryAs<IJovExporterSorvandInfo>(exporter.Get()))
      // An exporter that cannot keep the host's values exports without them
      // (here and below).
      (void)face->Set(texts[0].c_str(), texts[1].c_str(), texts[2].c_str(), texts[3].c_str());
  }
}

void HandHostValues(IServerApiExporterOption* option, const std::array<INT, 3>& userRoles,
                    const JovExporterList& exporters) {
  if (IJovExporter* exporter = FirstExporterWithId(exporters, kHostValueExporterId)) {
    if (const auto face = platform::QueryAs<IJovExporterAvailability>(exporter)) (void)face->SetHostValue(userRoles[2]);
  }
  if (userRoles[1] == 0 || !option->IsExporterOptionEnabled()) return;
  IJovExporter* exporter = FirstExporterWithId(exporters, kHostOptionExporterId);
  if (!exporter) return;
  if (const auto face = platform::QueryAs<IJovExporterAvailability>(exporter)) (void)face->SetHostValue(userRoles[2]);
  std::wstring text;
  if (const auto face = platform::QueryAs<IJovExporterHostText>(exporter)) {
    if (SUCCEEDED(option->GetExporterOptionText(&text))) (void)face->SetHostText(text.c_str());
  }
}

void ConnectFixedDestinations(const CJovLog& log, IServerApi* server, IServerApiFixedDestFolder* fixed,
                              const JovExporterList& exporters, ExporterCallbacks& callbacks) {
  if (!fixed->IsFixedDestFolderUsed()) {
    log.Info(L"FixedDestination not use");
    return;
  }
  FixedDestFolderList list;
  if (FAILED(fixed->GetFixedDestFolderList(&list))) return;
  if (list.empty()) log.Info(L"FixedDestination list is empty!");
  if (list.size() == 1 && list.front() && list.front()->destination == L"*") {
    log.Info(L"only FixedDestination preset and dest is '*'. FixedDestination not use.");
    return;
  }
  std::erase(list, nullptr);
  if (FAILED(
          CFixedDestFolderCallback::Init(callbacks.fixedDestFolder.ReleaseAndGetAddressOf(), log.Get(), server, list)))
    return;
  for (const auto& exporter : exporters) {
    if (const auto face = platform::QueryAs<IJovExporterFixedDestFolder>(exporter.Get()))
      face->SetCallback(callbacks.fixedDestFolder.Get());
  }
}

}  // namespace

void ConnectExporterCallbacks(IJovLogWriter* logWriter, IServerApi* server, const std::array<INT, 3>& userRoles,
                              const JovExporterList& exporters, ExporterCallbacks& callbacks) {
  if (!server) return;
  const CJovLog log(logWriter);
  if (SUCCEEDED(CEncodeNotifyCallback::Init(callbacks.encodeNotify.ReleaseAndGetAddressOf(), logWriter, server))) {
    for (const auto& exporter : exporters) {
      if (const auto face = platform::QueryAs<IJovExporterEncodeNotify>(exporter.Get()))
        face->SetCallback(callbacks.encodeNotify.Get());
    }
  }
  const auto sorvand = platform::QueryAs<IServerApiSorvandInfo>(server);
  const auto option = platform::QueryAs<IServerApiExporterOption>(server);
  if (sorvand) HandSorvandInfo(sorvand.Get(), exporters);
  if (sorvand && option) HandHostValues(option.Get(), userRoles, exporters);
  if (const auto fixed = platform::QueryAs<IServerApiFixedDestFolder>(server))
    ConnectFixedDestinations(log, server, fixed.Get(), exporters, callbacks);
}
