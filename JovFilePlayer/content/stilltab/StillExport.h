#pragma once
// The still export of the still tab, apart from its window: the markers
// chosen by their check boxes or by the list's selection (all of them after
// the question when none is), their records with the access credentials of
// each marker's channel, the modal call of the still exporter, and the
// marker types it changed copied back by marker identity.
//
// Threads: the UI thread.

#include <string>
#include <vector>

#include "JovExporter.h"
#include "JovFilePlayer/services/access/ChannelAccess.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "platform/ui/Handle.h"

struct StillExportRequest {
  IJovLogWriter* log = nullptr;
  IJovPlayerSetting* settings = nullptr;
  IJovMarkerManager* markers = nullptr;
  IJovExporter* exporter = nullptr;
  // The still list's selected rows in row order (a row is a marker index).
  std::vector<int> selectedRows;
  // The window the question is centred over.
  HWND owner = nullptr;
  IUnknown* timelinePlayer = nullptr;
  const CHANNEL_ACCESS_LIST* access = nullptr;
};

enum class StillExportOutcome {
  NoExporter,
  NoStillExporter,
  Cancelled,
  Exported,
  // Exported, and the exporter changed marker types: the list was refreshed
  // and the main window told.
  ExportedWithChanges,
};

StillExportOutcome RunStillExport(const StillExportRequest& request);

// The records handed to the exporter: the leading part of each chosen
// marker, credentials empty until filled and wiped again once the call is
// over (and on every way out).
class CStillExportRecords {
 public:
  explicit CStillExportRecords(const std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& chosen);
  ~CStillExportRecords() { WipeCredentials(); }
  CStillExportRecords(const CStillExportRecords&) = delete;
  CStillExportRecords& operator=(const CStillExportRecords&) = delete;

  // The credentials of each record's channel; the paths of those that got
  // some are logged, never the credentials.
  void FillCredentials(IJovLogWriter* log, const CHANNEL_ACCESS_LIST& access);
  void WipeCredentials();
  _JOV_UI_STATE_MARKER_INFO* Data() { return records_.empty() ? nullptr : records_.data(); }
  int Count() const { return static_cast<int>(records_.size()); }
  const std::vector<_JOV_UI_STATE_MARKER_INFO>& Records() const { return records_; }

 private:
  std::vector<_JOV_UI_STATE_MARKER_INFO> records_;
};

// The credentials of the entry at trackNo (the first entry for a track
// outside the list) into the record; nothing for an entry without user name.
void FillStillCredentials(_JOV_UI_STATE_MARKER_INFO& record, const CHANNEL_ACCESS_LIST& access);

// Dropped paths that are not folders (nor unreadable), the first 100.
inline constexpr std::size_t kStillDropLimit = 100;
std::vector<std::wstring> StillDropPaths(IJovLogWriter* log, const std::vector<std::wstring>& dropped);
