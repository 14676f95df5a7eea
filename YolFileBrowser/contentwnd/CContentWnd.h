#pragma once
// The content window: the pane of the frame's splitter above the clip
// properties. It owns the clip views and the clip document they share,
// switches between the views, selects presets and runs the importers'
// checks over their search folders, keeps the importers' clip list and
// filters it by the list bar's keywords, and carries out the clip, preset
// and tool commands.
//
// Threads: UI thread only. The importers' notification thread, the
// directory watcher and the views' workers reach it by posted messages; the
// keyword filter's two workers run and end inside FilteringFreeWord.

#include <QWidget>
#include <array>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "YolCatalogInfo.h"
#include "YolFileBrowser/document/CClipDoc.h"
#include "YolFileBrowser/panels/CCatalogPanel.h"
#include "YolFileBrowser/panels/CTargetPanel.h"
#include "YolFileBrowser/player/PlayerHooks.h"
#include "YolFileBrowser/presetpanel/CExporterUtil.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/store/CLabelSetting.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "YolFileBrowser/views/CClipBaseView.h"
#include "common/log/JovLog.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Handle.h"
#include "platform/ui/Message.h"
#include "platform/win/Event.h"

class CClipListPanel;
class CDirectoryWatcher;
class CImporterNotifyManager;
class CDlgWaiting;

struct ContentWndParts {
  std::shared_ptr<CBrowserSetting> settings;
  platform::ComPtr<IYolProductBrowserSetting> product;
  platform::ComPtr<IJovPlayerSetting> playerSetting;
  platform::ComPtr<IYolColumnTable> columnTable;
  platform::ComPtr<IYolCatalogInfoManager> localStore;
  platform::ComPtr<IYolCatalogInfoManager> networkStore;
  CatalogStoreList pluginStores;
  std::shared_ptr<CLabelSetting> localLabels;
  std::shared_ptr<CLabelSetting> networkLabels;
  ImporterList importers;
  platform::ComPtr<IUnknown> plugin;
  CCatalogPanel* catalogPanel = nullptr;
  CTargetPanel* targetPanel = nullptr;
  std::shared_ptr<CExporterUtil> exporters;
  platform::ComPtr<IYolCatalogInfoCondition> finderConditions;
  platform::ComPtr<IJovLogWriter> log;
  // Where a player launcher hands the hooks of the player core it loaded.
  PlayerHooksSink playerHooks;
};

class CContentWnd final : public QWidget, public platform::ui::MessageTarget, public platform::ui::CommandTarget {
 public:
  // The six views in the order the window makes, shows and destroys them.
  enum ViewSlot : int {
    kThumbListSlot,
    kIconSlot,
    kReportSlot,
    kCalendarReportSlot,
    kCalendarMonthSlot,
    kCalendarDateSlot,
    kViewSlotCount
  };

  explicit CContentWnd(ContentWndParts parts);
  ~CContentWnd() override;
  CContentWnd(const CContentWnd&) = delete;
  CContentWnd& operator=(const CContentWnd&) = delete;

  // Makes the window a child of parent with its views, the notification
  // thread and the directory watcher; FALSE when it cannot be made.
  [[nodiscard]] BOOL Create(QWidget* parent);
  // Stops the watcher, the views and the notification thread; run before
  // the window goes (the destructor runs it when nobody did).
  void Destroy();

  // Filters the importers' clip list by the keyword text, hands the result
  // to the current view, then sets handBack (when given). Returns 0.
  LRESULT FilteringFreeWord(const std::wstring& text, platform::Event* handBack);

  // Leaves the selected preset, saving the importers' clips to the clip
  // cache. newPreset: the preset selected next, or null.
  void CloseCatalog(IYolCatalogInfo* newPreset = nullptr);
  // Rebuilds the free-space text of the selected preset's search folder.
  HRESULT UpdateDiskFreeSpaceText();
  // The status pane's texts: empty when there is nothing to report.
  std::wstring GetSearchFolderWarningText() const;
  std::wstring GetBackgroundTaskText() const;
  std::wstring GetDiskFreeSpaceText() const { return freeSpaceText_; }
  int GetClipCount() const;
  std::vector<LONGLONG> GetSelectedClipSizes() const;
  // Stops the current view's thumbnail and analysis threads and every
  // importer's check; run before dialogs open or clips change.
  void StopBackgroundWork();

  // The open in-process player, held until it reports its end (null then).
  void SetRunningPlayer(IUnknown* player) { runningPlayer_ = platform::ComPtr<IUnknown>(player); }
  bool HasRunningPlayer() const { return runningPlayer_ != nullptr; }

  void SetClipPropWnd(HWND pane) { clipPropWnd_ = pane; }
  HWND ClipPropWnd() const { return clipPropWnd_; }
  void SetClipListPanel(CClipListPanel* panel) { listPanel_ = panel; }
  CClipListPanel* ClipListPanel() const { return listPanel_; }
  void SetTargetPanel(CTargetPanel* panel) { parts_.targetPanel = panel; }
  CTargetPanel* TargetPanel() const { return parts_.targetPanel; }
  void SetCatalogPanel(CCatalogPanel* panel) { parts_.catalogPanel = panel; }
  CCatalogPanel* CatalogPanel() const { return parts_.catalogPanel; }
  // The window the frame's messages go to (the content window's parent
  // frame); null leaves them unsent.
  void SetMainWindow(HWND mainWindow) { mainWindow_ = mainWindow; }
  // Milliseconds for the clip cache's save throttle (timeGetTime).
  void SetTickSource(std::function<DWORD()> tick) { tick_ = std::move(tick); }

  std::shared_ptr<CClipDoc> GetClipDoc() const { return doc_; }
  CClipBaseView* CurrentView() const { return currentView_; }
  CClipBaseView* View(ViewSlot slot) const { return views_[slot]; }
  IYolCatalogInfo* SelectedPreset() const { return selected_.Get(); }
  IYolCatalogInfoCondition* FinderConditions() const { return parts_.finderConditions.Get(); }
  const ImporterList& Importers() const { return parts_.importers; }
  const CatalogStoreList& Stores() const { return stores_; }
  const std::shared_ptr<CBrowserSetting>& Settings() const { return parts_.settings; }
  IYolProductBrowserSetting* Product() const { return parts_.product.Get(); }
  IJovPlayerSetting* PlayerSetting() const { return parts_.playerSetting.Get(); }
  IJovLogWriter* LogWriter() const { return parts_.log.Get(); }
  const std::shared_ptr<CExporterUtil>& ExporterUtil() const { return parts_.exporters; }
  // The importers' clips that passed the validity and clip-type tests.
  const ClipList& ImporterClips() const { return importerClips_; }
  // 1 while the importers may check the selected preset's folders.
  INT ClipDetection() const { return clipDetection_; }
  const std::vector<GUID>& UnreachablePresets() const { return unreachable_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  // Creation, views and view switching.
  void StartImporterNotifyManager();
  void ApplyIdleLogoutSetting();
  void CreateClipDoc();
  void CreateClipViews();
  void ShowInitialView();
  void ShowView(INT viewType);
  void SwitchView(CClipBaseView* view);
  void ResizeCurrentView();
  void StopViewThreads();
  void SwitchToCalendarView(UINT command);
  void ShowCalendarReportView(LONG anchor);
  LRESULT OnCalendarDayOpen(WPARAM checkSum);
  INT ViewTypeOfCommand(UINT command) const;
  CClipBaseView* ViewOfCommand(UINT command) const;
  void SwitchToView(UINT command);
  bool RouteClipCommand(UINT id);
  bool OnQueryContentBusy() const;
  bool OnQueryFolderDropEnable() const;
  bool HasFocusedClip() const;
  void ReloadLabelSettings();
  void RefreshFinderItems();
  void RefreshTargetPanel();
  void PostToMain(UINT message, WPARAM wParam = 0);
  void PostToSelf(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Preset selection and the importers' checks.
  LRESULT OnCatalogSelectChanged(IYolCatalogInfo* preset);
  // The waiting popup over the current view while a preset loads; null without a view.
  std::unique_ptr<CDlgWaiting> ShowWaitingDialog();
  [[nodiscard]] bool CheckNetworkStore();
  [[nodiscard]] HRESULT SelectRootPreset(IYolCatalogInfo* root);
  [[nodiscard]] HRESULT SelectPreset(IYolCatalogInfo* preset);
  [[nodiscard]] HRESULT LoadClipInfo(IYolCatalogInfo* preset);
  [[nodiscard]] HRESULT LoadClipInfoMulti(const std::vector<platform::ComPtr<IYolCatalogInfo>>& presets);
  HRESULT LoadPresetCondition(IYolCatalogInfo* preset);
  void TestMissingFolder(IYolCatalogInfo* preset, const std::wstring& path, std::vector<std::wstring>& missing);
  // The first failure of the presets' saves, each logged; S_FALSE when
  // clips are not detected.
  [[nodiscard]] HRESULT SaveClipInfo(const ClipList& clips);
  // Logs a failed save of the preset guidText and keeps the first failure in saved.
  void NoteSaveResult(HRESULT result, const std::wstring& guidText, HRESULT& saved);
  ClipList CollectAllImporterClips() const;
  void WatchFolder(IYolWatchFolderSetting* setting);
  void SetPresetParseDone(INT value);
  bool IsLibrarySelection() const;
  bool IsUnreachable(const GUID& preset) const;
  LRESULT OnCheckImporterStart(WPARAM force);
  LRESULT OnCheckImporterClipInfoUpdate(WPARAM forceSave, platform::Event* handBack);
  LRESULT OnUpdateClipList(platform::Event* handBack);
  LRESULT OnCheckClipDone();
  LRESULT OnCheckClipStatusUpdate(WPARAM clip);
  LRESULT OnDirectoryWatcherPeriodicalUpdate();
  void RefreshPresetView(WPARAM force);
  void CollectImporterClips();

  // Clip commands
  LRESULT OnClipPlay(WPARAM wParam, LPARAM lParam);
  LRESULT OnPlayerFinished(WPARAM wParam, LPARAM lParam);
  LRESULT OnClipCopy(WPARAM wParam, LPARAM lParam);
  LRESULT OnClipConvert(WPARAM wParam, LPARAM lParam);
  LRESULT OnClipDelete(WPARAM wParam, LPARAM lParam);
  LRESULT OnClipDvdVideo(WPARAM wParam, LPARAM lParam);
  LRESULT OnClipOpenFolder(WPARAM wParam, LPARAM lParam);
  void OnRenameFile();
  void OnRedoClipAnalysis();
  // A Yes/No question centred over the window, No by default; the answer.
  int AskClipQuestion(const std::wstring& text);

  // Preset and tool commands
  void OnAddPreset();
  void OnEditPreset();
  void OnDeletePreset();
  void OnOpenSearchFolder();
  // wParam points at the DropFileList of the drop, valid for the call only.
  LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
  LRESULT OnFinderConditionRegister(WPARAM wParam, LPARAM lParam);
  void OnRestartPresetAnalysis();
  void OnBrowserOptions();
  void OnPlayerOptions();
  void OnLaunchEditor();
  // Whether the information file editor program exists.
  bool OnUpdateLaunchEditor();
  // The preset dialog over a new search-folder setting of folder; on OK a
  // user preset of the accepted name (newName) joins the store. E_ABORT
  // when the dialog was cancelled.
  [[nodiscard]] HRESULT AddPresetForFolder(const std::wstring& name, const std::wstring& folder,
                                           IYolCatalogInfoManager* store, std::wstring& newName);
  // The preset tree rebuilt with that store's preset selected; a null store
  // or an empty name keeps the tree's own.
  void RebuildPresetTree(IYolCatalogInfoManager* store, const std::wstring& presetName);

  ContentWndParts parts_;
  CJovLog log_;
  CatalogStoreList stores_;
  INT networkClipDetection_ = 1;
  bool networkAvailable_ = false;
  HWND clipPropWnd_ = nullptr;
  HWND mainWindow_ = nullptr;
  CClipListPanel* listPanel_ = nullptr;
  platform::ComPtr<IUnknown> runningPlayer_;
  std::function<DWORD()> tick_;

  std::shared_ptr<CClipDoc> doc_;
  std::array<CClipBaseView*, kViewSlotCount> views_{};
  CClipBaseView* currentView_ = nullptr;
  std::unique_ptr<CImporterNotifyManager> notifyManager_;
  std::unique_ptr<CDirectoryWatcher> watcher_;
  bool destroyed_ = false;

  platform::ComPtr<IYolCatalogInfo> selected_;
  std::vector<GUID> unreachable_;
  INT clipDetection_ = 1;
  // Set while the importers' check started by this window runs: messages
  // of an ended run, still queued, are dropped.
  bool checkRunActive_ = false;
  DWORD lastSaveTick_ = 0;
  ClipList importerClips_;
  std::wstring freeSpaceText_;
};
