#pragma once
// The one model behind the clip views: the clips of the shown preset in
// display order, the sort mode with the optional calendar grouping and its
// group tables, the holiday days, the selection with its focus and anchor,
// and the answers the views, menus and buttons ask of the selection. Indexes
// are indexes into clips, valid until the list is replaced or re-sorted;
// across those a clip travels by its check sum.
//
// Threads: UI thread only; the views' workers read only the clip vector.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "JovLogWriter.h"
#include "YolCatalogInfo.h"
#include "YolFileBrowser/document/ClipFieldFormat.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/viewrules/CIcsParser.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class CClipDoc {
 public:
  enum CalendarGrouping : INT { kNoGrouping = 0, kMonthsAscending = 1, kMonthsDescending = 2 };

  // The selection by check sum, to be restored after the order changed.
  struct SavedSelection {
    std::unordered_set<LONG> checkSums;
    LONG anchorKey = -1;  // -1 when the anchor was outside the list
    LONG focusKey = -1;
  };

  struct Permissions {
    bool copyAndConvert = false;
    bool remove = false;
    bool editTitle = false;  // also renaming the files
    bool labels = false;     // labels, favourite mark and comment
    bool openFolder = false;
    bool redoAnalysis = false;
  };

  struct ThreeDState {
    bool no3D = false;
    bool all3D = false;
  };

  // Reads the holiday calendars of every "*.ics" in holidayFolder.
  CClipDoc(IJovLogWriter* log, IYolProductBrowserSetting* product, std::shared_ptr<CBrowserSetting> settings,
           IYolColumnTable* columns, const std::filesystem::path& holidayFolder);
  CClipDoc(const CClipDoc&) = delete;
  CClipDoc& operator=(const CClipDoc&) = delete;

  // Keeps each calendar that parses; files that do not are skipped.
  void LoadHolidayCalendars(const std::filesystem::path& folder);

  // Replaces the list and sorts it in the stored mode.
  void SetClipList(std::shared_ptr<ClipList> list);
  void ClearClipList();
  // Sorts in mode, or by recording date with the group tables while
  // calendarGrouping is set.
  void Sort(ClipSortMode mode);

  // The anchor when it is selected, else the lowest selected clip: E_FAIL
  // with nothing selected, E_INVALIDARG for an index outside the list.
  [[nodiscard]] HRESULT GetFocusedClip(platform::ComPtr<IYolClipInfo>* clip) const;
  // The selected clips in index order; indexes outside the list are left out.
  ClipList GetSelectedClips() const;
  SavedSelection SaveSelection() const;
  // Selects every clip whose check sum was saved; anchor and focus move to
  // the last clip with their key and stay where they were without one.
  void RestoreSelection(const SavedSelection& saved);
  void ToggleSelection(INT index);

  Permissions GetSelectionPermissions() const;
  ThreeDState GetSelection3DState() const;

  // One "caption :  value" line per shown, non-empty field.
  std::wstring BuildTooltipText(IYolClipInfo& clip) const;
  std::wstring FormatClipField(INT column, IYolClipInfo& clip) const;

  // The copy-file paths of the selected clips in index order, of at most
  // "maxClipboardCopyCount" clips (a clip without copy files counts too);
  // more selected clips than that are reported on the info log.
  std::vector<std::wstring> SelectedCopyPaths() const;
  // True when a selected clip's files may not leave as files (caps 0x2 or 0x4).
  bool SelectionForbidsFileCopy() const;

  void SetMissingFolders(std::vector<std::wstring> folders, INT searchFolders);
  const std::vector<std::wstring>& GetMissingFolders() const { return missingFolders_; }
  INT GetSearchFolderCount() const { return searchFolderCount_; }

  // Today's local date for ages that are not taken at the recording date.
  std::function<SYSTEMTIME()> today;

  // Read and written directly by the views and the content window.
  std::shared_ptr<ClipList> clips = std::make_shared<ClipList>();
  std::shared_ptr<std::vector<INT>> monthCounts;
  std::shared_ptr<std::vector<INT>> monthFirstIndexes;
  std::shared_ptr<std::vector<INT>> filledMonthCounts;
  std::shared_ptr<std::vector<INT>> filledMonthFirstIndexes;
  std::shared_ptr<std::vector<INT>> dayCounts;
  std::shared_ptr<std::vector<INT>> dayFirstIndexes;
  INT firstDatedIndex = 0;
  std::shared_ptr<std::vector<INT>> holidayDates = std::make_shared<std::vector<INT>>();
  ClipSortMode sortMode = 0;
  INT calendarGrouping = kNoGrouping;
  std::set<INT> selection;
  INT focusIndex = 0;
  INT anchorIndex = 0;
  std::wstring tooltipText;
  INT checkRunning = 0;
  INT unfilteredClipCount = 0;
  INT dragging = 0;
  platform::ComPtr<IYolCatalogInfo> catalog;
  // The data last put on the clipboard, owned by the clipboard: use it only
  // while CYolOleDataSource::IsAlive says so.
  class CYolOleDataSource* clipboardSource = nullptr;

 private:
  void BuildMonthTables();
  void BuildHolidayDates();
  void BuildDayTables();
  IYolClipInfo* ClipAt(INT index) const;

  CJovLog log_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolColumnTable> columns_;
  std::vector<std::shared_ptr<CIcsParser>> holidayCalendars_;
  std::vector<std::wstring> missingFolders_;
  INT searchFolderCount_ = 0;
};
