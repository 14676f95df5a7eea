/*
 * Carries out a still export from the choice of markers to the copying back of changed types, and
 * filters the files dropped on the still tab. RunStillExport first settles the exporter and its
 * interface, then the markers, then hands CStillExportRecords copies to the exporter. The pointers
 * to the chosen markers are kept beside the copies, since changes made by the exporter reach the
 * markers only through CopyBackTypes. Credentials exist in the copies only around the call.
 */
#include "JovFilePlayer/content/stilltab/StillExport.h"

#include <sys/stat.h>

#include <cwchar>
#include <mutex>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "common/exporters/ExportCredentials.h"
#include "common/log/JovLog.h"
#include "common/text/FixedTextField.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr UINT kStringConfirm = 175;
constexpr UINT kStringNoneChecked = 205;
constexpr UINT kStringNoneSelected = 210;

// The length is bounded by the array, so a path that fills the whole field without a terminator is
// not read past its end.
std::wstring PathOf(const _JOV_UI_STATE_MARKER_INFO& marker) {
  return std::wstring(marker.filePath, wcsnlen(marker.filePath, std::size(marker.filePath)));
}

// Markers that fail to load or come back null are skipped, so the result can be shorter than
// GetMarkerCount() and its positions need not be marker indices.
std::vector<JOV_UI_STATE_MARKER_INFO_PTR> AllMarkers(IJovMarkerManager& markers) {
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR> all;
  const INT count = markers.GetMarkerCount();
  for (INT index = 0; index < count; ++index) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    if (SUCCEEDED(markers.GetMarker(index, marker)) && marker) all.push_back(marker);
  }
  return all;
}

// With check boxes in use only the checked marks count and the selected rows are ignored;
// otherwise the rows are looked up as marker indices, and a row that no longer yields a marker is
// dropped.
std::vector<JOV_UI_STATE_MARKER_INFO_PTR> ChosenMarkers(const StillExportRequest& request, bool checkBoxes,
                                                        const CJovLog& log) {
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR> chosen;
  if (checkBoxes) {
    for (const JOV_UI_STATE_MARKER_INFO_PTR& marker : AllMarkers(*request.markers))
      if (marker->checked != 0) chosen.push_back(marker);
    return chosen;
  }
  for (const int row : request.selectedRows) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    if (FAILED(request.markers->GetMarker(row, marker)) || !marker) continue;
    log.Info(L"selected mark index : %d", row);
    chosen.push_back(marker);
  }
  return chosen;
}

// Takes over only the marker type; other edits the exporter made to its records are discarded. The
// result is true only if a type really differed, which decides whether the list is refreshed.
bool CopyBackTypes(const std::vector<_JOV_UI_STATE_MARKER_INFO>& records,
                   const std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& chosen, const CJovLog& log) {
  bool changed = false;
  for (const _JOV_UI_STATE_MARKER_INFO& record : records) {
    // Identifier 0 cannot tell one marker from another, so such records are never copied back.
    if (record.markerId == 0) continue;
    for (const JOV_UI_STATE_MARKER_INFO_PTR& marker : chosen) {
      if (marker->markerId != record.markerId || marker->markerType == record.markerType) continue;
      marker->markerType = record.markerType;
      changed = true;
      log.Info(L"OnBnClickedButtonExport_Export3) - copy MarketType : %d, ch : %d, frame : %d, file : %s",
               record.markerType, record.trackNo, record.markerFrame, PathOf(record).c_str());
    }
  }
  return changed;
}

}  // namespace

CStillExportRecords::CStillExportRecords(const std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& chosen)
    : records_(chosen.size()) {
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    // The still list's worker may be storing the record's thumbnail.
    std::lock_guard held(chosen[i]->lock);
    records_[i] = *chosen[i];
  }
  // Credentials copied along from the markers are removed, so the exporter sees only those that
  // FillCredentials puts in.
  WipeCredentials();
}

void CStillExportRecords::FillCredentials(IJovLogWriter* log, const CHANNEL_ACCESS_LIST& access) {
  const CJovLog logger(log);
  for (_JOV_UI_STATE_MARKER_INFO& record : records_) {
    FillStillCredentials(record, access);
    if (record.accessUserName[0] != L'\0')
      logger.Info(L"set access username / password to : %s", PathOf(record).c_str());
  }
}

void CStillExportRecords::WipeCredentials() { WipeMarkerCredentials(Data(), Count()); }

void FillStillCredentials(_JOV_UI_STATE_MARKER_INFO& record, const CHANNEL_ACCESS_LIST& access) {
  // The fallback below reads entry 0, so an empty list has to leave here. With four entries, track
  // 2 takes entry 2, while tracks -1 and 7 take entry 0.
  if (access.empty()) return;
  const bool inList = record.trackNo >= 0 && static_cast<std::size_t>(record.trackNo) < access.size();
  const CHANNEL_ACCESS_PTR& entry = access[inList ? static_cast<std::size_t>(record.trackNo) : 0];
  if (!entry || entry->userName.empty()) return;
  CopyToFixedField(record.accessUserName, entry->userName);
  CopyToFixedField(record.accessPassword, entry->password);
}

// Runs the export modally and reports how it ended. Without a usable exporter it returns early and
// the settings stay untouched; past that point the exporter is stored as the last one used, even
// when the user cancels.
StillExportOutcome RunStillExport(const StillExportRequest& request) {
  const CJovLog log(request.log);
  _JOV_EXPORTER_DESC desc{};
  if (!request.exporter || !request.markers) {
    log.Error(L"m_ComboExporter.GetCurSel() return -1");
    return StillExportOutcome::NoExporter;
  }
  if (FAILED(request.exporter->GetExporterDesc(&desc))) {
    log.Error(L"IJovExporter::GetExporterDesc() failed");
    return StillExportOutcome::NoExporter;
  }
  log.Info(L"Selected exporter : %s", desc.localizedName ? desc.localizedName : L"");
  platform::ComPtr<IJovStillExporter> still;
  if (FAILED(request.exporter->QueryInterface(platform::IidOf<IJovStillExporter>(),
                                              reinterpret_cast<void**>(still.ReleaseAndGetAddressOf())))) {
    log.Error(L"no IJovStillExporter interface");
    return StillExportOutcome::NoStillExporter;
  }
  platform::ComPtr<IJovStillExporter2> still2;
  // The second interface is optional: an exporter without it is still used, just not told the file
  // type from the settings.
  if (SUCCEEDED(request.exporter->QueryInterface(platform::IidOf<IJovStillExporter2>(),
                                                 reinterpret_cast<void**>(still2.ReleaseAndGetAddressOf()))) &&
      request.settings)
    still2->SetStillFileType(request.settings->GetStillFileFormatType());

  log.Info(L"CTabStill::OnBnClickedButtonExport_StillExport()");
  const bool checkBoxes = request.settings && request.settings->GetUseStillListCheckBox() != 0;
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR> chosen = ChosenMarkers(request, checkBoxes, log);
  StillExportOutcome outcome = StillExportOutcome::Exported;
  // Nothing chosen means asking whether to export everything. The second button is the default, so
  // pressing Enter answers No and cancels.
  if (chosen.empty()) {
    const std::wstring question = LoadPlayerString(checkBoxes ? kStringNoneChecked : kStringNoneSelected);
    log.Info(L"%s", question.c_str());
    if (ShowCenteredMessageBox(request.owner, question, LoadPlayerString(kStringConfirm),
                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
      log.Info(L"still not selected. cancel");
      outcome = StillExportOutcome::Cancelled;
    } else {
      log.Info(L"still select all");
      chosen = AllMarkers(*request.markers);
    }
  }
  if (outcome != StillExportOutcome::Cancelled) {
    log.Info(L"total selected mark count : %d", static_cast<INT>(chosen.size()));
    // The records are copies, so the exporter can work on them without holding the markers' locks.
    // If no marker could be read, it gets a count of 0 and a null pointer.
    CStillExportRecords records(chosen);
    if (request.access) records.FillCredentials(request.log, *request.access);
    // The exporter tells the user how its export went; the types it changed
    // are copied back either way.
    (void)still->Export(platform::ui::MainWindow(), nullptr, request.timelinePlayer, records.Count(), records.Data());
    // Wiped as soon as the call returns, before logging and refreshing; the destructor covers
    // leaving by an exception.
    records.WipeCredentials();
    if (CopyBackTypes(records.Records(), chosen, log)) {
      // The manager is refreshed before the message is posted, so its receiver finds the new
      // types. The zero wParam is the value with which CContentWnd::OnMarkerListChanged does not
      // switch tabs.
      request.markers->Refresh();
      if (const HWND main = platform::ui::MainWindow()) platform::ui::PostMessage(main, WM_MARKER_LIST_CHANGED, 0, 0);
      outcome = StillExportOutcome::ExportedWithChanges;
    }
  }
  // A setting the document cannot take keeps its value before.
  if (request.settings) (void)request.settings->SetLastStillExporter(desc.id);
  return outcome;
}

std::vector<std::wstring> StillDropPaths(IJovLogWriter* log, const std::vector<std::wstring>& dropped) {
  const CJovLog logger(log);
  logger.Info(L"CTabStill::OnDropFiles()");
  std::vector<std::wstring> files;
  for (const std::wstring& path : dropped) {
    struct stat status {};
    // stat follows symbolic links, so a link to a folder is left out like the folder itself.
    if (stat(platform::PathFromWide(path).c_str(), &status) != 0 || S_ISDIR(status.st_mode)) continue;
    files.push_back(path);
  }
  // The limit applies after the filter: 130 paths with 40 folders among them leave 90 files, all
  // kept, while 150 files are cut to the first 100.
  if (files.size() > kStillDropLimit) {
    logger.Info(L"too many files dropped (%d). limit 100", static_cast<INT>(files.size()));
    files.resize(kStillDropLimit);
  }
  return files;
}
