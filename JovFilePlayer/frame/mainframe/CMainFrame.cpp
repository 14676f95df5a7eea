#include "JovFilePlayer/frame/mainframe/CMainFrame.h"

#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMoveEvent>
#include <QResizeEvent>
#include <algorithm>

#include "JovFilePlayer/content/stilltab/CTabStill.h"
#include "JovFilePlayer/content/window/CContentWnd.h"
#include "JovFilePlayer/frame/mainframe/AcceleratorTable.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/frame/mainframe/PlayerArguments.h"
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/frame/visualmanager/CJovVisualManager.h"
#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "JovFilePlayer/preview/osd/CRecOsdWnd.h"
#include "JovFilePlayer/preview/osd/CSpeedOsdWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/services/exporterhost/ExporterHost.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/services/project/CProjectSerializeHelper.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "JovFilePlayer/services/serverexchange/CServerSerializeHelper.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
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

}  // namespace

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

CMainFrame::~CMainFrame() {
  if (!destroyed_) {
    CloseFiles();
    OnDestroy();
  }
  delete stillFrame_.data();
}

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
  if (!maskFile.empty() && FAILED(maskPresets_->Load())) maskPresets_->ResetDocument();
  // Without either the player runs with default keys and no content files;
  // both failures are logged.
  (void)CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get());
  (void)LoadContentParser();
  if (disableExporter_)
    log_.Info(L"diasble exporter flag detected");
  else
    EnumerateExporters(product_.Get(), log_.Get(), exporterModules_, exporters_);

  const platform::ui::DpiScale scale = platform::ui::GetDpiScale(platform::ui::HandleOf(this));
  layout_.SetDpiScale(scale.x, scale.y);
  RebuildAcceleratorTable();
  dropTarget_ = new CClipDropTarget(this);
  dropTarget_->SetVetoCallback([](void* frame, const QMimeData*, DWORD,
                                  QPoint) { return static_cast<const CMainFrame*>(frame)->CanAcceptDrop(); },
                               this);
  dropTarget_->Register(this);
  if (!CreateChildWindows()) return false;
  const MainFrameEnvironment::MessageReceivers& receivers = environment_.receivers;
  notifyFrame_ = receivers.frame ? receivers.frame : platform::ui::HandleOf(this);
  notifyTimeline_ = receivers.timeline ? receivers.timeline : platform::ui::HandleOf(panes_.timeline);
  menus_.Create();
  layout_.UpdateMinimumSize();
  PlaceWindow();
  platform::ui::PostMessage(platform::ui::HandleOf(this), WM_OPEN_COMMAND_LINE, 0, 0);
  StartIdleTimer();
  return true;
}

void CMainFrame::ScanDisableExporterOption() {
  std::vector<std::wstring> arguments;
  for (const QString& argument : QCoreApplication::arguments()) arguments.push_back(argument.toStdWString());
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
    contentParser_ = std::move(client);
    return S_OK;
  }
  const std::wstring message = FormatPlayerString(kStringFailedToLoad, L"PaxContentParser.dll");
  log_.Error(L"%s", message.c_str());
  ShowError(message, MB_ICONERROR);
  return E_FAIL;
}

bool CMainFrame::CreateChildWindows() {
  // The timeline's height follows the layout; the user sizes the columns.
  panes_.outerSplitter = new CThinSplitterWnd(Qt::Vertical, TRUE, layout_.DpiScaleX(), layout_.DpiScaleY(), this);
  panes_.outerSplitter->setObjectName(QStringLiteral("59648"));
  setCentralWidget(panes_.outerSplitter);
  panes_.innerSplitter =
      new CThinSplitterWnd(Qt::Horizontal, FALSE, layout_.DpiScaleX(), layout_.DpiScaleY(), panes_.outerSplitter);
  panes_.timeline =
      new CTimeLineWnd(product_.Get(), settings_.Get(), accelerator_.Get(), log_.Get(), panes_.outerSplitter);
  panes_.outerSplitter->addWidget(panes_.innerSplitter);
  panes_.outerSplitter->addWidget(panes_.timeline);
  panes_.outerSplitter->setSizes({kPreviewIdealHeight, panes_.timeline->GetPreferredHeight()});

  panes_.preview = new CPreviewWnd(settings_.Get(), accelerator_.Get(), panes_.innerSplitter);
  panes_.preview->setFocusPolicy(Qt::StrongFocus);
  panes_.innerSplitter->addWidget(panes_.preview);
  panes_.timeline->SetPreviewWindow(platform::ui::HandleOf(panes_.preview));

  panes_.annotation =
      new CAnnotationWnd(settings_.Get(), panes_.preview->MainVideoWindow(), CAnnotationWnd::kFullPalette, this);
  if (FAILED(panes_.annotation->Create())) {
    log_.Error(L"CAnnotationWnd::Create() failed");
    return false;
  }

  QWidget* still = CStillFrame::GetThisClass()->CreateObject();
  stillFrame_ = dynamic_cast<CStillFrame*>(still);
  if (!stillFrame_) {
    delete still;
    log_.Error(L"CStillFrame cannot be made");
    return false;
  }
  stillFrame_->InitStillFrame(0, nullptr, nullptr, log_.Get(), product_.Get(), settings_.Get());
  const RECT stillRect = settings_ ? settings_->GetStillFrameWindowRect() : RECT{10, 10, 810, 610};
  if (FAILED(stillFrame_->CreateFrame(stillRect, false))) return false;
  stillFrame_->setWindowTitle(QString::fromStdWString(LoadPlayerString(kStringStillImage)));

  panes_.content =
      new CContentWnd(log_.Get(), product_.Get(), settings_.Get(), userRoles_, server_.Get(), accelerator_.Get(),
                      exporters_, maskPresets_, nullptr, stillFrame_, panes_.innerSplitter);
  visualManager_->ApplyToTabs(*panes_.content);
  panes_.innerSplitter->addWidget(panes_.content);
  const bool contentShown = !settings_ || settings_->GetContentWindowShow() != 0;
  const int contentWidth = settings_ ? settings_->GetContentWindowWidth() : kPreviewIdealWidth;
  panes_.innerSplitter->setSizes({kPreviewIdealWidth, contentShown ? std::max(contentWidth, 0) : 0});
  panes_.content->setVisible(contentShown);

  panes_.speedOsd = new CSpeedOsdWnd(this);
  panes_.recOsd = new CRecOsdWnd(this, settings_.Get());
  panes_.speedOsd->show();
  panes_.recOsd->show();
  return true;
}

void CMainFrame::PlaceWindow() {
  if (!settings_) return;
  const RECT rect = settings_->GetMainWindowRect();
  setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (settings_->GetMaximize()) setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  layout_.OnResize();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  layout_.OnMove();
}

BOOL CMainFrame::OnIdle(LONG count) {
  // The first idle pass brings the timeline's controls up to date.
  if (count == 0 && panes_.timeline) panes_.timeline->UpdateCommandUI();
  if (count == 0) menus_.UpdateAll();
  return FALSE;
}

void CMainFrame::OnOpen() {
  log_.Info(L"CMainFrame::OnOpen()");
  const std::optional<std::wstring> path = platform::ui::CurrentServices().files->OpenFile(
      platform::ui::HandleOf(this), L"", L"", L"Halden Contents Files (*.hdx);;All Files (*)");
  if (path) (void)OpenFromUserInterface({*path});  // a failed open is logged
}

BOOL CMainFrame::CanAcceptDrop() const {
  if (overlayDialog_) return FALSE;
  const CTabStill* still = panes_.content ? panes_.content->StillTab() : nullptr;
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
    if (::stat(platform::WideToUtf8(path).c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) files.push_back(path);
  }
  if (!files.empty()) (void)OpenFromUserInterface(std::move(files));  // a failed open is logged
}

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
  if (settings_ && settings_->GetPauseOnFileOpen() == 1) return;
  if (panes_.timeline)
    platform::ui::PostMessage(platform::ui::HandleOf(panes_.timeline), WM_COMMAND, ID_TIMELINE_PLAY, 0);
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
  if (platform::ui::SetTimer(platform::ui::HandleOf(this), kIdleTimerId, kIdleTimerMs) &&
      std::find(timers_.begin(), timers_.end(), kIdleTimerId) == timers_.end())
    timers_.push_back(kIdleTimerId);
}
