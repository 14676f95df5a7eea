#include "JovFilePlayer/services/exporterhost/ExporterCombo.h"

#include <QComboBox>
#include <QIcon>
#include <algorithm>

#include "platform/com/ComPtr.h"

JovExporterList ExportersOfKind(const JovExporterList& exporters, int kind) {
  JovExporterList chosen;
  for (const platform::ComPtr<IJovExporter>& exporter : exporters) {
    _JOV_EXPORTER_DESC desc{};
    if (exporter && SUCCEEDED(exporter->GetExporterDesc(&desc)) && (desc.kindFlags & kind) != 0)
      chosen.push_back(exporter);
  }
  return chosen;
}

namespace {

QIcon SmallIcon(IJovExporter* exporter) {
  QIcon icon;
  if (const auto resource = platform::QueryAs<IJovExporterResource>(exporter);
      resource && SUCCEEDED(resource->GetIcon(JOV_EXPORTER_ICON_SMALL, &icon)) && !icon.isNull()) {
    // The combo keeps its own copy; the exporter's goes back at once.
    const QIcon kept = icon;
    resource->ReleaseIcon(&icon);
    return kept;
  }
  return icon;
}

}  // namespace

JovExporterList FillExporterCombo(QComboBox& combo, const JovExporterList& exporters, const GUID& wanted,
                                  QSize iconSize, const std::function<bool(const GUID&)>& offered) {
  combo.clear();
  combo.setIconSize(iconSize);
  JovExporterList listed;
  int remembered = -1;
  for (const platform::ComPtr<IJovExporter>& exporter : exporters) {
    _JOV_EXPORTER_DESC desc{};
    if (FAILED(exporter->GetExporterDesc(&desc))) continue;
    if (const auto availability = platform::QueryAs<IJovExporterAvailability>(exporter.Get());
        availability && !availability->IsAvailable())
      continue;
    if (offered && !offered(desc.id)) continue;
    const wchar_t* text = desc.localizedName ? desc.localizedName : desc.name;
    combo.addItem(SmallIcon(exporter.Get()), QString::fromWCharArray(text ? text : L""));
    if (remembered < 0 && desc.id == wanted) remembered = combo.count() - 1;
    listed.push_back(exporter);
  }
  if (combo.count() > 0) combo.setCurrentIndex(std::max(remembered, 0));
  return listed;
}

IJovExporter* SelectedExporter(const QComboBox& combo, const JovExporterList& listed) {
  const int index = combo.currentIndex();
  if (index < 0 || static_cast<size_t>(index) >= listed.size()) return nullptr;
  return listed[static_cast<size_t>(index)].Get();
}
