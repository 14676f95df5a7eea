/*
 * Builds the player's main window and routes its messages. Create sets up the services first, then
 * the panes that take pointers to them, then menus, placement and the idle timer, and posts the
 * message that opens the command line. OnMessage dispatches what the panes and the player send to
 * the frame's handlers. Files picked or dropped by the user meet in OpenFromUserInterface, which
 * closes what is open, opens the new list and, on success, has AfterOpen start playback. The
 * settings and product pointers may be null, and the code then falls back to defaults.
 */
#include "JovFilePlayer/mainframe/CMainFrame.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <algorithm>

#include "JovFilePlayer/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/contentwnd/CContentWnd.h"
#include "JovFilePlayer/exporterhost/ExporterHost.h"
#include "JovFilePlayer/mainframe/AcceleratorTable.h"
#include "JovFilePlayer/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/mainframe/PlayerArguments.h"
#include "JovFilePlayer/marks/CInOutManager.h"
#include "JovFilePlayer/marks/InOutMessages.h"
#include "JovFilePlayer/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/osd/CRecOsdWnd.h"
#include "JovFilePlayer/osd/CSpeedOsdWnd.h"
#include "JovFilePlayer/preview/CPreviewWnd.h"
#include "JovFilePlayer/project/CProjectSerializeHelper.h"
#include "JovFilePlayer/resources/PlayerStrings.h"
#include "JovFilePlayer/serverexchange/CServerSerializeHelper.h"
#include "JovFilePlayer/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/stilltab/CTabStill.h"
#include "JovFilePlayer/timelinefiles/CTimeLineFileManager.h"
#include "JovFilePlayer/timelinewnd/CTimeLineWnd.h"
#include "JovFilePlayer/visualmanager/CJovVisualManager.h"
#include "JovStillFrame.h"
#include "common/markers/CMarkerManager.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Utf.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"
#include "platform/ui/Timers.h"
#include "platform/win/Thread.h"

namespace {

constexpr UINT kStringFailedToLoad = 109;
constexpr UINT kStringError = 137;
constexpr UINT kStringStillImage = 140;
constexpr int kPreviewIdealHeight = 400;
constexpr int kPreviewIdealWidth = 400;
constexpr INT kFeatureStillImageOverlay = 16;

}  // namespace

// lastActivity_ calls environment_.clock while the members are being built, so environment_ must
// stay declared before it. An empty clock is handled here too, as the default is only filled in by
// the body.
CMainFrame::CMainFrame(IJovProductPlayerSetting* product, IJovLogWriter* log, IJovPlayerSetting* settings,
                       JovPlayerEndCallback quit, void* context, std::wstring commandLine, IServerApi* server,
                       MainFrameEnvironment environment)
    : environment_(std::move(environment)),
      quit_(quit),
      context_(context),
      commandLine_(std::move(commandLine)),
      product_(product),
      log_(log),
      settings_(settings),
      server_(server),
      lastActivity_(environment_.clock ? environment_.clock() : platform::GetTickCount64()) {
  setObjectName(QStringLiteral("CMainFrame"));
  if (!environment_.clock) environment_.clock = platform::GetTickCount64;
  // A caller can hand in its own marker manager factory; only an empty one is replaced.
  if (!environment_.makeMarkerManager) {
    environment_.makeMarkerManager = [](IJovMarkerManager** out, IJovLogWriter* writer, IJovPlayerSetting* setting,
                                        const std::wstring& stillFolder, const std::wstring& clipDataName,
                                        IRovaTimeLineFilePlayer* player, INT64 originOffset) {
      return CreateMarkerManager(out, writer, setting, stillFolder, clipDataName, player, originOffset);
    };
  }
  const wchar_t* name = product_ ? product_->GetProductName() : nullptr;
  productName_ = name ? name : L"";
}

// Closes the files before the window is torn down, unless destroyed_ is already set. The still
// frame is made without a parent argument, so it is deleted here; if the pointer is already null,
// the delete does nothing.
CMainFrame::~CMainFrame() {
  if (!destroyed_) {
    CloseFiles();
    OnDestroy();
  }
  delete stillFrame_.data();
}

// The order matters: the accelerator, the exporters, the mask presets and the display scale must
// be ready before CreateChildWindows, which hands them to the panes. False is returned only when
// the child windows cannot be made.
bool CMainFrame::Create() {
  log_.Info(L"CMainFrame::OnCreate()");
  visualManager_ = CJovVisualManager::Install();
  visualManager_->Apply(*this);
  setWindowTitle(QString::fromStdWString(productName_));
  if (const wchar_t* exe = product_ ? product_->GetExeFileName() : nullptr; exe && *exe) {
    log_.Info(L"IconFileName : %s", exe);
    const QFileInfo file(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromWCharArray(exe)));
    const QIcon icon = file.exists() ? QFileIconProvider().icon(file) : QIcon();
    if (!icon.isNull()) {
      setWindowIcon(icon);
      log_.Info(L"app icon update");
    }
  }
  ScanDisableExporterOption();

  const wchar_t* dataFolder = product_ ? product_->GetDataFolder() : nullptr;
  const std::wstring maskFile =
      dataFolder && *dataFolder ? std::wstring(dataFolder) + L"/MaskPreset.xml" : std::wstring();
  maskPresets_ = std::make_shared<CMaskPresetManager>(log_.Get(), product_.Get(), maskFile);
  // Without a data folder there is no file to load and the presets stay as constructed; a file
  // that fails to load resets the document.
  if (!maskFile.empty() && FAILED(maskPresets_->Load())) maskPresets_->ResetDocument();
  CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get());
  // The result is not looked at: if the parser cannot be loaded the user sees an error, and the
  // window is still built.
  LoadContentParser();
  if (disableExporter_)
    log_.Info(L"diasble exporter flag detected");
  else
    EnumerateExporters(product_.Get(), log_.Get(), exporterModules_, exporters_);

  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  dpiScaleX_ = scale.x;
  dpiScaleY_ = scale.y;
  RebuildAcceleratorTable();
  dropTarget_ = new CClipDropTarget(this);
  // The frame travels as an untyped pointer and is cast back to CMainFrame, so what is passed as
  // context must be exactly a CMainFrame pointer.
  dropTarget_->SetVetoCallback([](void* frame, const QMimeData*, DWORD,
                                  QPoint) { return static_cast<const CMainFrame*>(frame)->CanAcceptDrop(); },
                               this);
  dropTarget_->Register(this);
  if (!CreateChildWindows()) return false;
  const MainFrameEnvironment::MessageReceivers& receivers = environment_.receivers;
  // Set after CreateChildWindows, because the fallback for the timeline is the handle of a window
  // made there.
  notifyFrame_ = receivers.frame ? receivers.frame : platform::ui::HandleOf(this);
  notifyTimeline_ = receivers.timeline ? receivers.timeline : platform::ui::HandleOf(timelineWnd_);
  CreateMenus();
  UpdateMinimumSize();
  PlaceWindow();
  // Posted rather than called, so the command line is opened from the message loop, once Create
  // has finished.
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_OPEN_COMMAND_LINE, 0, 0);
  StartIdleTimer();
  return true;
}

void CMainFrame::ScanDisableExporterOption() {
  std::vector<std::wstring> arguments;
  for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdWString());
  // Only the masked copy goes to the log; the option is looked up in the arguments as given. The
  // loop starts at 1 to leave out the program's own name.
  const std::vector<std::wstring> shown = MaskedArguments(arguments);
  for (std::size_t i = 1; i < shown.size(); ++i) log_.Info(L"arg[%d] : %s", static_cast<int>(i), shown[i].c_str());
  if (HasDisableExporterOption(arguments)) {
    log_.Info(L"disable exporter option detected");
    disableExporter_ = true;
  }
}

HRESULT CMainFrame::LoadContentParser() {
  log_.Info(L"create content parser loader");
  auto client = std::make_shared<CContentParserClient>();
  if (SUCCEEDED(client->Load())) {
    // Assigned only after Load succeeded, so a client that failed to load does not end up in
    // contentParser_.
    contentParser_ = std::move(client);
    return S_OK;
  }
  const std::wstring message = FormatPlayerString(kStringFailedToLoad, L"PaxContentParser.dll");
  log_.Error(L"%s", message.c_str());
  ShowError(message, MB_ICONERROR);
  return E_FAIL;
}

// The windows are made in the order in which they need each other: the annotation window takes the
// preview's video window, and the content window takes the still frame. On a false return the
// windows made so far stay in place.
bool CMainFrame::CreateChildWindows() {
  // The timeline's height follows the layout; the user sizes the columns.
  outerSplitter_ = new CThinSplitterWnd(Qt::Vertical, TRUE, dpiScaleX_, dpiScaleY_, this);
  outerSplitter_->setObjectName(QStringLiteral("59648"));
  setCentralWidget(outerSplitter_);
  innerSplitter_ = new CThinSplitterWnd(Qt::Horizontal, FALSE, dpiScaleX_, dpiScaleY_, outerSplitter_);
  timelineWnd_ = new CTimeLineWnd(product_.Get(), settings_.Get(), accelerator_.Get(), log_.Get(), outerSplitter_);
  outerSplitter_->addWidget(innerSplitter_);
  outerSplitter_->addWidget(timelineWnd_);
  outerSplitter_->setSizes({kPreviewIdealHeight, timelineWnd_->GetPreferredHeight()});

  previewWnd_ = new CPreviewWnd(settings_.Get(), accelerator_.Get(), innerSplitter_);
  previewWnd_->setFocusPolicy(Qt::StrongFocus);
  innerSplitter_->addWidget(previewWnd_);
  // The timeline is built before the preview, so it learns the preview's window only now.
  timelineWnd_->SetPreviewWindow(platform::ui::HandleOf(previewWnd_));

  annotationWnd_ =
      new CAnnotationWnd(settings_.Get(), previewWnd_->MainVideoWindow(), CAnnotationWnd::kFullPalette, this);
  if (FAILED(annotationWnd_->Create())) {
    log_.Error(L"CAnnotationWnd::Create() failed");
    return false;
  }

  QWidget* still = CStillFrame::GetThisClass()->CreateObject();
  // CreateObject's result is held as a plain QWidget; if it is not a CStillFrame the cast gives
  // null, and the object is deleted through the pointer kept in still.
  stillFrame_ = dynamic_cast<CStillFrame*>(still);
  if (!stillFrame_) {
    delete still;
    log_.Error(L"CStillFrame cannot be made");
    return false;
  }
  stillFrame_->InitStillFrame(0, nullptr, nullptr, log_.Get(), product_.Get(), settings_.Get());
  // Without settings the still frame opens at (10, 10) with 800 x 600.
  const RECT stillRect = settings_ ? settings_->GetStillFrameWindowRect() : RECT{10, 10, 810, 610};
  if (FAILED(stillFrame_->CreateFrame(stillRect, false))) return false;
  stillFrame_->setWindowTitle(QString::fromStdWString(LoadPlayerString(kStringStillImage)));

  contentWnd_ = new CContentWnd(log_.Get(), product_.Get(), settings_.Get(), userRoles_, server_.Get(),
                                accelerator_.Get(), exporters_, maskPresets_, nullptr, stillFrame_, innerSplitter_);
  visualManager_->ApplyToTabs(*contentWnd_);
  innerSplitter_->addWidget(contentWnd_);
  const bool contentShown = !settings_ || settings_->GetContentWindowShow() != 0;
  const int contentWidth = settings_ ? settings_->GetContentWindowWidth() : kPreviewIdealWidth;
  // A hidden content window gets width 0, and a negative saved width is raised to 0.
  innerSplitter_->setSizes({kPreviewIdealWidth, contentShown ? std::max(contentWidth, 0) : 0});
  contentWnd_->setVisible(contentShown);

  speedOsd_ = new CSpeedOsdWnd(this);
  recOsd_ = new CRecOsdWnd(this, settings_.Get());
  speedOsd_->show();
  recOsd_->show();
  return true;
}

void CMainFrame::PlaceWindow() {
  if (!settings_) return;
  const RECT rect = settings_->GetMainWindowRect();
  // The saved rectangle holds edges, not a size: left 10 and right 810 give a width of 800.
  setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (settings_->GetMaximize()) setWindowState(windowState() | Qt::WindowMaximized);
}

BOOL CMainFrame::OnIdle(LONG count) {
  // The first idle pass brings the timeline's controls up to date.
  if (count == 0 && timelineWnd_) timelineWnd_->UpdateCommandUI();
  if (count == 0 && commands_) commands_->UpdateAll();
  return FALSE;
}

// Cases that break also pass the message on to OnFrameMessage, as do messages not listed;
// WM_COMMAND and WM_SET_IMAGE_OVERLAY return at once and do not.
LRESULT CMainFrame::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      // The commands the panes send on (the preview's menu and button, the
      // full-screen window's menu), under the menu's update rules.
      const auto id = static_cast<UINT>(wParam & 0xFFFF);
      platform::ui::CommandState state{true, false};
      // When OnUpdateCommand returns false the command runs whatever its state; otherwise it runs
      // only if it is left enabled.
      if (!OnUpdateCommand(id, state) || state.enabled) OnCommand(id);
      return 0;
    }
    case WM_OPEN_COMMAND_LINE:
      OnOpenCommandLine();
      break;
    case WM_DROPFILES:
      if (wParam) OnDropFiles(reinterpret_cast<const DropFileList*>(wParam)->paths);
      break;
    case WM_RECALC_LAYOUT:
      OnRecalcLayout();
      break;
    case WM_CONTENT_SPLITTER_MOVED:
      OnContentSplitterMoved();
      break;
    case WM_PLACE_SPEED_OSD:
      PlaceSpeedOsd(static_cast<INT>(wParam));
      break;
    case WM_PLACE_REC_OSD:
      PlaceRecOsd(static_cast<INT>(wParam));
      break;
    case WM_PLACE_ANNOTATION:
      annotationPlacement_.Request();
      break;
    case WM_TOGGLE_FULL_SCREEN:
      OnToggleFullScreen();
      break;
    case WM_POPUP_ALT_F4_PUSHED:
      OnPopupAltF4();
      break;
    case WM_PLAYER_REACHED_END:
      OnPlayerReachedEnd();
      break;
    case WM_PLAYER_READ_FAILED:
      OnPlayerReadFailed(static_cast<INT>(lParam));
      break;
    case WM_INOUT_CHANGED:
      if (product_ && product_->IsPlayerFeatureEnabled(kFeatureStillImageOverlay)) RebuildReaderOverlays();
      break;
    case WM_SET_IMAGE_OVERLAY:
      return static_cast<LRESULT>(OnSetImageOverlay(static_cast<INT>(wParam), static_cast<INT>(lParam)));
    default:
      break;
  }
  OnFrameMessage(message, wParam, lParam);
  return 0;
}

void CMainFrame::OnOpen() {
  log_.Info(L"CMainFrame::OnOpen()");
  const std::optional<std::wstring> path = platform::ui::CurrentServices().files->OpenFile(
      platform::ui::HandleOf(this), L"", L"", L"Halden Contents Files (*.hdx);;All Files (*)");
  // A cancelled dialog gives no path, and the files already open stay open.
  if (path) OpenFromUserInterface({*path});
}

BOOL CMainFrame::CanAcceptDrop() const {
  if (overlayDialog_) return FALSE;
  const CTabStill* still = contentWnd_ ? contentWnd_->StillTab() : nullptr;
  // The condition is the whole && expression, so with no still tab the drop is accepted.
  return still && still->BlocksDrops() ? FALSE : TRUE;
}

void CMainFrame::OnDropFiles(const std::vector<std::wstring>& paths) {
  log_.Info(L"CMainFrame::OnDropFiles()");
  if (InClientMode()) {
    log_.Info(L"in Sorvand Client mode. OnDropFiles() skipped");
    return;
  }
  std::vector<std::wstring> files;
  for (const std::wstring& path : paths) {
    struct stat status {};
    // stat follows links, so a link to a file passes and a link to a folder does not. Paths that
    // cannot be reached are left out, and if nothing remains the open files are not closed.
    if (::stat(platform::WideToUtf8(path).c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) files.push_back(path);
  }
  if (!files.empty()) OpenFromUserInterface(std::move(files));
}

// The old files are closed before the new ones are tried, so after a failed open they do not come
// back.
HRESULT CMainFrame::OpenFromUserInterface(std::vector<std::wstring> paths) {
  CloseFiles();
  const HRESULT hr = OpenFileList(std::move(paths), L"");
  if (FAILED(hr))
    log_.Error(L"file open failed");
  else
    AfterOpen();
  return hr;
}

void CMainFrame::AfterOpen() {
  // Only the value 1 holds playback back; without settings the file plays.
  if (settings_ && settings_->GetPauseOnFileOpen() == 1) return;
  if (timelineWnd_) platform::ui::PostMessage(platform::ui::HandleOf(timelineWnd_), WM_COMMAND, ID_TIMELINE_PLAY, 0);
}

void CMainFrame::ShowError(const std::wstring& text, UINT iconStyle) {
  ShowCenteredMessageBox(platform::ui::HandleOf(this), text, LoadPlayerString(kStringError), MB_OK | iconStyle);
}

void CMainFrame::StopIdleTimers() {
  for (const UINT_PTR id : timers_) platform::ui::KillTimer(platform::ui::HandleOf(this), id);
  timers_.clear();
}

void CMainFrame::StartIdleTimer() {
  lastActivity_ = environment_.clock();
  // A restart uses the same ID, which is entered in timers_ only if missing, so StopIdleTimers
  // kills it once.
  if (platform::ui::SetTimer(platform::ui::HandleOf(this), kIdleTimerId, kIdleTimerMs) &&
      std::find(timers_.begin(), timers_.end(), kIdleTimerId) == timers_.end())
    timers_.push_back(kIdleTimerId);
}
