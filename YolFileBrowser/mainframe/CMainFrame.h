#pragma once
// The browser's single top-level window. LoadFrame runs the creation
// sequence that builds every long-lived object of the browser (settings,
// command-line effects, the browser plug-in, importers, stores, label
// stores, status bar, the three panels, the content window and the clip
// information pane) and posts itself the second stage, which runs once the
// window is shown. Closing saves the placement; destruction releases all in
// a fixed order and calls the quit callback.
//
// Threads: the UI thread only. Workers reach the frame by posted messages.

#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "YolFileBrowser.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/contentwnd/CContentWnd.h"
#include "YolFileBrowser/document/CClipPropView.h"
#include "YolFileBrowser/importers/ImporterHost.h"
#include "YolFileBrowser/mainframe/BrowserPluginLoader.h"
#include "YolFileBrowser/mainframe/CMySplitterWnd.h"
#include "YolFileBrowser/mainframe/DeviceChangeMonitor.h"
#include "YolFileBrowser/mainframe/FrameCommands.h"
#include "YolFileBrowser/panels/CCatalogPanel.h"
#include "YolFileBrowser/panels/CClipListPanel.h"
#include "YolFileBrowser/panels/CTargetPanel.h"
#include "YolFileBrowser/presetpanel/CExporterUtil.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/settings/MonitorList.h"
#include "YolFileBrowser/shellbase/FrameMessages.h"
#include "YolFileBrowser/store/CLabelSetting.h"
#include "YolFileBrowser/viewrules/YolColumnTable.h"
#include "YolProductSetting.h"
#include "common/log/JovLog.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"
#include "platform/ui/ScreenSaverInhibitor.h"
#include "platform/win/Thread.h"

class QLabel;
class QMenu;
class QStatusBar;

inline constexpr UINT kFrameTimerIdleCheck = 1;
inline constexpr UINT kFrameTimerFreeSpace = 2;

// Where the frame finds what lies beside the program, and the machine
// facts it reads; tests hand in their own.
struct MainFrameEnvironment {
  // The folder of the browser plug-ins and importers.
  std::filesystem::path programFolder;
  MonitorSource monitors = ScreenMonitors;
  // Mount points of the removable drives.
  std::function<std::vector<std::wstring>()> removableDrives;
  // Puts the exporter manager into the holder; a failure leaves it empty.
  std::function<HRESULT(CExporterUtil&, IJovLogWriter*)> loadExporterManager = LoadExporterManager;
  // Monotonic milliseconds; the idle logout measures inactivity with it.
  std::function<ULONGLONG()> clock = platform::GetTickCount64;
  // Watches for drives coming and going; off in tests.
  bool watchDevices = false;
};

// One menu item an exporter offers; the record keeps its exporter alive.
struct ExporterMenuItem {
  platform::ComPtr<IUnknown> exporter;
  std::wstring text;
  INT index;
};

// The environment of the running program.
MainFrameEnvironment ProgramEnvironment();

class CMainFrame final : public QMainWindow, public platform::ui::MessageTarget, public platform::ui::CommandTarget {
 public:
  CMainFrame(IYolProductBrowserSetting* product, IJovLogWriter* log, YolBrowserQuitCallback quit, void* context,
             const wchar_t* commandLine, MainFrameEnvironment environment = ProgramEnvironment());
  ~CMainFrame() override;

  // Runs the creation sequence. On failure the frame has been destroyed as
  // a failed window is (the quit callback included) and must only be
  // deleted.
  [[nodiscard]] bool LoadFrame();

  // Records user activity; TRUE when the message was consumed.
  BOOL PreTranslateMessage(MSG* message);
  // The frame's idle update; TRUE while it has more to do.
  BOOL OnIdle(LONG count);

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;

  // Rebuilds the "View", "Clip" and "Tool" menus as opening the menu bar does.
  void RebuildMenus();
  // The menu item of a command; null before a menu showed it.
  QAction* CommandAction(UINT id) const { return commands_.Find(id); }

  CContentWnd* ContentWnd() const { return contentWnd_.get(); }
  CCatalogPanel* CatalogPanel() const { return catalogPanel_.get(); }
  CClipListPanel* ListBar() const { return listBar_.get(); }
  CTargetPanel* TargetPanel() const { return targetPanel_.get(); }
  CMySplitterWnd* Splitter() const { return splitter_.data(); }
  CClipPropView* ClipPropView() const { return clipPropView_.data(); }
  QStatusBar* StatusBar() const { return statusBar_; }
  CBrowserSetting* Settings() const { return settings_.get(); }
  IYolCatalogInfoManager* LocalStore() const { return localStore_.Get(); }
  IYolCatalogInfoManager* NetworkStore() const { return networkStore_.Get(); }
  const CatalogStoreList& PluginStores() const { return pluginStores_; }
  const std::wstring& LoginUserName() const { return loginUserName_; }
  const std::wstring& LoginLabel() const { return loginLabel_; }
  const std::vector<UINT_PTR>& RunningTimers() const { return timerIds_; }
  const ImporterList& Importers() const { return importers_; }
  const std::vector<std::shared_ptr<ExporterMenuItem>>& ExporterMenuItems() const { return exporterItems_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // The screen saver stays off while the frame is the active window.
  void changeEvent(QEvent* event) override;

 private:
  // Creation steps; false fails the creation.
  [[nodiscard]] bool OnCreate();
  void ApplyCommandLine();
  [[nodiscard]] bool Login();
  void CollectExporterMenuItems();
  void LoadPluginImporters();
  void SortAndSetUpImporters();
  void CreateCatalogStores();
  // Tells the user of each store file that was damaged and set aside.
  void ReportFilesSetAside(const StoreFilesSetAside& setAside);
  void ReportFileSetAside(UINT text, const std::wstring& path);
  void OpenLabelStore(CLabelSetting& store, const std::wstring& folder);
  [[nodiscard]] bool CheckNetworkAccess(const std::wstring& folder, const std::wstring& userName,
                                        const std::wstring& password);
  void CreateLabelStores();
  void CreateMenus();
  [[nodiscard]] bool CreateStatusBar();
  [[nodiscard]] bool CreateBars();
  [[nodiscard]] bool CreateContentWnd();
  void LayOutPanes();
  void ShowLoginUser();
  // True when the drives differ from the ones known before.
  bool UpdateRemovableDrives();

  void OnInitSecondStage();
  void OnNoPresetFound();
  // The clips selected in the content window's document.
  ClipList SelectedClips() const;
  void OnUpdatePresetTree();
  void PostedCommand(UINT id);
  void OnSortModeSelect(INT mode);
  void OnRemovableDriveCheck();
  void OnSplitterMoved();
  void OnLogoutClose();
  void StartTimers();
  void KillTimers();
  void OnIdleCheck();
  void UpdateStatusPane();

  void RebuildViewMenu(const FrameMenuItem& fresh);
  void RebuildClipMenu(const FrameMenuItem& fresh);
  void RebuildToolMenu(const FrameMenuItem& fresh);
  void CopyPopup(const FrameMenuItem& source, QMenu& target);
  void TogglePanel(QWidget& panel, INT (CBrowserSetting::*get)(), void (CBrowserSetting::*set)(INT));
  void ToggleClipInformation();
  void LayOutSplitter();
  void RouteDelete();
  void InvokeExporterItem(UINT command);
  std::filesystem::path ManualPath() const;
  void OpenManual();
  void OnClose();
  void OnDestroy();

  CJovLog log_;
  platform::ComPtr<IYolProductBrowserSetting> product_;
  YolBrowserQuitCallback quit_;
  void* quitContext_;
  std::wstring commandLine_;
  MainFrameEnvironment environment_;
  std::wstring productName_;
  std::wstring loginLabel_;
  std::wstring loginUserName_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  // The program file's icon, or the plug-in's; the window takes it once built.
  QIcon frameIcon_;

  BrowserPlugin plugin_;
  platform::ComPtr<IJovPlayerSetting> playerSetting_;
  std::shared_ptr<CBrowserSetting> settings_;
  platform::ComPtr<IYolCatalogInfoCondition> finderConditions_;
  std::shared_ptr<CExporterUtil> exporters_;
  std::vector<std::shared_ptr<ExporterMenuItem>> exporterItems_;
  ImporterModuleList importerModules_;
  ImporterList importers_;
  platform::ComPtr<IYolCatalogInfoManager> localStore_;
  platform::ComPtr<IYolCatalogInfoManager> networkStore_;
  CatalogStoreList pluginStores_;
  platform::ComPtr<IYolColumnTable> columnTable_;
  std::shared_ptr<CLabelSetting> localLabels_;
  std::shared_ptr<CLabelSetting> networkLabels_;
  std::vector<std::wstring> removableDrives_;

  QStatusBar* statusBar_ = nullptr;
  QLabel* statusPane_ = nullptr;
  QWidget* layoutHost_ = nullptr;
  std::shared_ptr<CCatalogPanel> catalogPanel_;
  std::shared_ptr<CClipListPanel> listBar_;
  std::shared_ptr<CTargetPanel> targetPanel_;
  std::shared_ptr<CContentWnd> contentWnd_;
  QPointer<CMySplitterWnd> splitter_;
  QPointer<CClipPropView> clipPropView_;

  platform::ui::CommandActions commands_{*this, *this};
  std::vector<QMenu*> popups_;
  std::unique_ptr<DeviceChangeMonitor> deviceMonitor_;
  platform::ui::ScreenSaverInhibitor screenSaver_{QCoreApplication::applicationName(),
                                                  QStringLiteral("Reviewing recordings")};
  ULONGLONG lastActivity_ = 0;
  POINT lastMousePosition_{-1, -1};
  std::vector<UINT_PTR> timerIds_;
  bool destroyed_ = false;
};
