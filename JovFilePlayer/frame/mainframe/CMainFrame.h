#pragma once
// The player's top-level window. It holds every long-lived object of the
// player: the host's interfaces, the server interface (client mode), the
// content parser, the exporter plug-ins, the managers of the open clip and
// the child windows: the preview and the recording information side by
// side over the timeline, in two splitters. Its creation builds the window
// tree and posts itself the command line, which opens the clip it names;
// closing tears everything down in a fixed order, saves what must
// survive, and ends with the quit callback.
//
// Threads: the UI thread. The open's worker and the engine's threads reach
// the frame only by posted messages.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JovFilePlayer.h"
#include "JovFilePlayer/content/window/CContentWnd.h"
#include "JovFilePlayer/frame/controls/CClipDropTarget.h"
#include "JovFilePlayer/frame/controls/CThinSplitterWnd.h"
#include "JovFilePlayer/frame/mainframe/CoalescedTask.h"
#include "JovFilePlayer/frame/mainframe/FrameLayout.h"
#include "JovFilePlayer/frame/mainframe/FrameMenus.h"
#include "JovFilePlayer/frame/mainframe/FramePanes.h"
#include "JovFilePlayer/frame/openflow/MovieTrackInfo.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/preview/osd/CRecOsdWnd.h"
#include "JovFilePlayer/preview/osd/CSpeedOsdWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/services/access/UserRoles.h"
#include "JovFilePlayer/services/exporterhost/ConnectExporterCallbacks.h"
#include "JovFilePlayer/services/maskpreset/MaskPreset.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "JovStillFrame.h"
#include "RovaTimeLineFilePlayer.h"
#include "ServerApi.h"
#include "common/content/ContentParserClient.h"
#include "common/exporters/JovExporterLoader.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Message.h"
#include "platform/win/Thread.h"

class CFullScreenWnd;
class CInOutManager;
class CJovVisualManager;
class CMaskPresetManager;
class CProjectSerializeHelper;
class CServerSerializeHelper;
class CTimeLineFileManager;

// What the frame makes through calls that tests replace.
struct MainFrameEnvironment {
  using MarkerManagerMaker = std::function<HRESULT(
      IJovMarkerManager** out, IJovLogWriter* log, IJovPlayerSetting* settings, const std::wstring& stillFolder,
      const std::wstring& clipDataName, IRovaTimeLineFilePlayer* player, INT64 originOffset)>;
  // CreateMarkerManager by default.
  MarkerManagerMaker makeMarkerManager;
  // Where the engine's notifications for the frame and the messages for the
  // timeline and content windows go instead of those windows, when set.
  struct MessageReceivers {
    HWND frame = nullptr;
    HWND timeline = nullptr;
    HWND content = nullptr;
  };
  MessageReceivers receivers;
  // The folder of the manual; the program folder when empty.
  std::string programFolder;
  // The clock of the idle logout, in milliseconds.
  std::function<ULONGLONG()> clock = platform::GetTickCount64;
};

class CMainFrame final : public QMainWindow, public platform::ui::MessageTarget, public platform::ui::CommandTarget {
 public:
  // server: null unless the browser runs the player (client mode).
  CMainFrame(IJovProductPlayerSetting* product, IJovLogWriter* log, IJovPlayerSetting* settings,
             JovPlayerEndCallback quit, void* context, std::wstring commandLine, IServerApi* server,
             MainFrameEnvironment environment = {});
  ~CMainFrame() override;
  CMainFrame(const CMainFrame&) = delete;
  CMainFrame& operator=(const CMainFrame&) = delete;

  // The creation sequence; false when a child window cannot be made.
  [[nodiscard]] bool Create();
  // For a frame that failed to be made: its end tells nobody.
  void ForgetQuitCallback() { quit_ = nullptr; }

  // The frame's input routing: the activity tick, the wheel, the focus
  // rules, then its accelerators turn keys into commands.
  BOOL PreTranslateMessage(MSG* message);
  // The accelerator table from every category of the keyboard accelerators.
  void RebuildAcceleratorTable();
  // Prepares the menu bar before it opens: rebuilt, pruned by the product's
  // features and the open clip, key names written in.
  void OnInitMenu() { menus_.OnInitMenu(); }
  // The engine's notification callback, with the frame as context; it only
  // posts, and may run on any engine thread.
  static void PlayerNotifyProc(UINT code, INT64 value, void* context);
  void StartIdleTimer();
  void StopIdleTimers();
  // TRUE while there is idle work left.
  BOOL OnIdle(LONG count);

  // The whole open of paths (a content file or movies) with the content's
  // password; the previous clip must be closed.
  [[nodiscard]] HRESULT OpenFileList(std::vector<std::wstring> paths, std::wstring password);
  // Ends the open clip; the first step of every open from the frame's own
  // commands. S_OK.
  HRESULT CloseFiles();
  // The "Open file" command and a drop of files: both close the clip first.
  void OnOpen();
  void OnDropFiles(const std::vector<std::wstring>& paths);
  // Whether files dragged onto the frame may be taken: not while the still
  // image overlay dialog is open or the still tab drags its own stills.
  BOOL CanAcceptDrop() const;

  bool OnCommand(UINT id) override;
  bool OnUpdateCommand(UINT id, platform::ui::CommandState& state) override;
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool InClientMode() const { return server_ != nullptr; }
  bool DisablesExporters() const { return disableExporter_; }
  const JovExporterList& Exporters() const { return exporters_; }
  const std::vector<ACCEL>& AcceleratorTable() const { return acceleratorTable_; }
  const std::wstring& ClipTitle() const { return clipTitle_; }
  IRovaTimeLineFilePlayer* TimelinePlayer() const { return player_.Get(); }
  IJovMarkerManager* MarkerManager() const { return markers_.Get(); }
  CInOutManager* InOutManager() const { return inOut_.get(); }
  CPreviewWnd* PreviewWnd() const { return panes_.preview; }
  CTimeLineWnd* TimeLineWnd() const { return panes_.timeline; }
  CContentWnd* ContentWnd() const { return panes_.content; }
  CStillFrame* StillFrame() const { return stillFrame_; }
  CClipDropTarget* DropTarget() const { return dropTarget_; }
  CThinSplitterWnd* OuterSplitter() const { return panes_.outerSplitter; }
  CThinSplitterWnd* InnerSplitter() const { return panes_.innerSplitter; }
  const std::shared_ptr<_JOV_USER_ROLE>& UserRoles() const { return userRoles_; }
  IJovKBAccelerator* KBAccelerator() const { return accelerator_.Get(); }
  const std::vector<UINT_PTR>& RunningTimers() const { return timers_; }
  ULONGLONG LastActivity() const { return lastActivity_; }
  CSpeedOsdWnd* SpeedOsdWnd() const { return panes_.speedOsd; }
  CRecOsdWnd* RecOsdWnd() const { return panes_.recOsd; }
  // Full screen is on while the frame holds this window.
  CFullScreenWnd* FullScreenWnd() const;
  CMaskPresetManager* MaskPresets() const { return maskPresets_.get(); }
  // The mask-editing or the still image overlay dialog while it is shown.
  QDialog* HeldDialog() const { return maskDialog_ ? maskDialog_ : overlayDialog_; }

  // The Recording information command and its check mark, which it also
  // writes back to the settings.
  void OnRecordingInformation() { layout_.OnRecordingInformation(); }
  bool RecordingInformationChecked() { return layout_.RecordingInformationChecked(); }
  // Closes and reopens the open files so that files still being written
  // grow the timeline; the cursor, the zoom and the chosen mask preset stay.
  void OnRefresh();
  // Selects mask preset index (-1 for none) and puts it on every reader.
  void ApplyMaskPreset(INT index);
  void OnMaskPresetSettings();
  // Puts the still images of the in/out ranges on the readers.
  void RebuildReaderOverlays();
  // The still image overlay dialog for the in/out range at the frame; S_OK
  // when it was shown.
  [[nodiscard]] HRESULT OnSetImageOverlay(INT track, INT frame);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // Creation.
  void ScanDisableExporterOption();
  [[nodiscard]] HRESULT LoadContentParser();
  [[nodiscard]] bool CreateChildWindows();
  void PlaceWindow();
  // The command line's message.
  void OnOpenCommandLine();
  void AfterOpen();
  // The open.
  [[nodiscard]] HRESULT OpenClip(std::vector<std::wstring>& paths, const std::wstring& password,
                                 bool& analysisMarksLoaded);
  [[nodiscard]] HRESULT FindContentFile(const std::vector<std::wstring>& paths, const std::wstring& password,
                                        std::wstring& contentPath, platform::ComPtr<IPaxContentParser>& parser);
  [[nodiscard]] HRESULT RunOpenFileDialog(IRovaTimeLineFilePlayer* player, const std::vector<std::wstring>& paths,
                                          const std::wstring& contentPath, IPaxContentParser* parser,
                                          const SOURCE_INFO_PTR& source, INT& startFrameOfDay, UINT64& frameRate,
                                          INT64& originOffset, std::wstring& clipDataName,
                                          std::vector<std::shared_ptr<CNetConnector>>& shares,
                                          std::vector<std::wstring>& channelNames);
  void SetClipTitle(const std::vector<std::wstring>& paths, IPaxContentParser* parser);
  BOOL HasVideo();
  void RestoreFromServer(bool analysisMarksLoaded);
  [[nodiscard]] HRESULT OpenFromUserInterface(std::vector<std::wstring> paths);
  // Closing.
  void OnClose();
  void OnDestroy();
  void StoreStartupLayout();
  // Commands.
  bool FeatureEnabled(INT feature) const;
  bool OnViewCommand(UINT id);
  bool OnToolCommand(UINT id);
  void OnPlayerOptions();
  void OnSaveInOutFile();
  void OnHelp();
  std::wstring ManualPath() const;
  void OnUploadSupportFiles();
  // Private messages.
  bool OnFrameMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnSettingsChanged();
  void OnTrackSelected(bool fromTimeline);
  void OnToggleAnnotation();
  void PostToTimeline(UINT message, WPARAM wParam, LPARAM lParam);
  void PostToContent(UINT message, WPARAM wParam, LPARAM lParam);
  // Input.
  BOOL RouteWheel(const MSG& message);
  bool FocusBypassesAccelerators(const MSG& message) const;
  // Idle logout.
  void OnIdleLogoutCheck();
  void ShowError(const std::wstring& text, UINT iconStyle);
  void WipeOpenPassword();
  // Full screen.
  void OnToggleFullScreen();
  void EnterFullScreen();
  void LeaveFullScreen();
  void OnPopupAltF4();
  // Refresh.
  void OnPlayerReachedEnd();
  // A picture the player could not read: the user is told which file, once
  // for the failures that come while the message is shown.
  void OnPlayerReadFailed(INT frame);
  // The chosen mask preset outlives the readers of a refresh: kept before
  // the close, put on the new readers before the preview shows a frame.
  void KeepMaskPresetForReopen();
  void ReapplyKeptMaskPreset();
  // Dialogs: annotation mode off while one is shown.
  [[nodiscard]] bool SuspendAnnotation();
  void ResumeAnnotation(bool suspended);

  MainFrameEnvironment environment_;
  JovPlayerEndCallback quit_;
  void* context_;
  std::wstring commandLine_;
  std::wstring productName_;
  std::shared_ptr<CJovVisualManager> visualManager_;
  std::wstring clipTitle_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  CJovLog log_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  std::shared_ptr<_JOV_USER_ROLE> userRoles_ = std::make_shared<_JOV_USER_ROLE>();
  std::shared_ptr<CContentParserClient> contentParser_;
  JovExporterModuleList exporterModules_;
  JovExporterList exporters_;
  ExporterCallbacks exporterCallbacks_;
  std::shared_ptr<CMaskPresetManager> maskPresets_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  platform::ComPtr<IServerApi> server_;
  FramePanes panes_;
  FrameLayout layout_{*this, panes_, settings_};
  QPointer<CStillFrame> stillFrame_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  std::shared_ptr<CTimeLineFileManager> fileManager_;
  platform::ComPtr<IJovMarkerManager> markers_;
  std::shared_ptr<CInOutManager> inOut_;
  QPointer<CClipDropTarget> dropTarget_;
  std::vector<ACCEL> acceleratorTable_;
  INT annotationVisible_ = 0;
  std::vector<UINT_PTR> timers_;
  ULONGLONG lastActivity_ = 0;
  FrameMenus menus_{*this, *this, {product_, accelerator_, player_, maskPresets_, server_}};
  // The window handles PlayerNotifyProc reads from the engine's threads.
  std::atomic<HWND> notifyFrame_{nullptr};
  std::atomic<HWND> notifyTimeline_{nullptr};
  std::vector<std::wstring> openPaths_;
  std::wstring openPassword_;
  std::unique_ptr<CServerSerializeHelper> serverHelper_;
  std::unique_ptr<CProjectSerializeHelper> projectHelper_;
  bool disableExporter_ = false;
  bool destroyed_ = false;
  bool readFailureShown_ = false;
  QPointer<QDialog> maskDialog_;
  QPointer<QDialog> overlayDialog_;
  MASK_PRESET_PTR reopenMaskPreset_;
  CoalescedTask annotationPlacement_{this, [this] { layout_.PlaceAnnotation(); }};
};
