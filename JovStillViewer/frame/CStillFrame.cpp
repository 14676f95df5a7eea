/*
 * Runs the still viewer's frame window, which steps through the stills of a marker manager and
 * lends its view and tool bar to a full-screen pop-up. InitStillFrame must come before
 * CreateFrame, because the latter hands the stored log, product and settings to the parts it
 * builds. Shortcuts and posted commands meet in RunEnabledCommand, where the view is asked before
 * the frame. The shown index links the rest: SetMarkerIndex sets it, while stepping and clipping
 * start from it.
 */
#include "JovStillFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>
#include <system_error>

#include "JovStillViewer/frame/StillKBAccelerator.h"
#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/toolbar/CStillFullScreenWnd.h"
#include "JovStillViewer/toolbar/CStillToolWnd.h"
#include "JovStillViewer/view/CStillView.h"
#include "common/ui/KeyNames.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"

namespace {

// Product feature that permits still clipping.
constexpr INT kFeatureStillClipping = 39;
constexpr int kLastSequence = 9999;

std::wstring FileNamePart(std::wstring_view path) {
  return platform::WideFromPath(platform::PathFromWide(path).filename());
}

}  // namespace

const CRuntimeClass CStillFrame::classCStillFrame{"CStillFrame", &CStillFrame::CreateObject};

const CRuntimeClass* CStillFrame::GetThisClass() { return &classCStillFrame; }
const CRuntimeClass* CStillFrame::GetRuntimeClass() const { return &classCStillFrame; }
QWidget* CStillFrame::CreateObject() { return new CStillFrame(); }

CStillFrame::CStillFrame() = default;

// Null until CreateFrame has made the view, hence the tests in the callers.
CStillView* CStillFrame::View() const { return static_cast<CStillView*>(viewWindow_.data()); }

CStillFrame::~CStillFrame() { UninitAcceleratorTable(); }

HRESULT CStillFrame::InitStillFrame(INT runMode, JovStillViewerQuitCallback quit, void* context, IJovLogWriter* log,
                                    IJovProductPlayerSetting* product, IJovPlayerSetting* settings) {
  runMode_ = runMode;
  quit_ = quit;
  context_ = context;
  // An object that is already held is left alone, so a repeated call with the same pointers does
  // not replace it.
  if (log_.Get() != log) log_ = platform::ComPtr<IJovLogWriter>(log);
  if (product_.Get() != product) product_ = platform::ComPtr<IJovProductPlayerSetting>(product);
  if (settings_.Get() != settings) settings_ = platform::ComPtr<IJovPlayerSetting>(settings);
  return S_OK;
}

HRESULT CStillFrame::CreateFrame(const RECT& rect, bool visible) {
  // The right and bottom edges are exclusive: left 100 and right 900 give a width of 800.
  // closeEvent stores the rectangle in the same form.
  setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  client_ = new QWidget(this);
  setCentralWidget(client_);
  toolWnd_ = std::make_shared<CStillToolWnd>(this, [this] { return HasMarkers(); });
  toolWnd_->setParent(client_);
  viewWindow_ = new CStillView(client_, this);
  toolWnd_->SetViewWindow(platform::ui::HandleOf(View()));
  View()->SetToolWindow(platform::ui::HandleOf(toolWnd_.get()));
  PrepareApplicationIcon();
  // Comes after the view is made, since it also configures the view with the shortcut object.
  PrepareKBAccelerator();
  LayoutControls();
  if (visible) show();
  return S_OK;
}

// The name is looked up in the application's own directory. Wherever a step finds nothing, the
// window keeps the icon it has.
void CStillFrame::PrepareApplicationIcon() {
  const wchar_t* exe = product_ ? product_->GetExeFileName() : nullptr;
  if (!exe || !*exe) return;
  if (log_) log_->InfoLog(L"IconFileName : %s", exe);
  const QFileInfo file(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromWCharArray(exe)));
  if (!file.exists()) return;
  const QIcon icon = QFileIconProvider().icon(file);
  if (icon.isNull()) return;
  setWindowIcon(icon);
  if (log_) log_->InfoLog(L"app icon update");
}

void CStillFrame::PrepareKBAccelerator() {
  // Without its file the shortcut object keeps the defaults: it is used
  // whatever the load answers.
  (void)CreateStillKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get());
  if (View()) View()->Configure(runMode_, log_.Get(), settings_.Get(), accelerator_.Get());
  InitAcceleratorTable();
}

// Makes one action per shortcut. A window shortcut works only in a window that holds its action,
// so the actions are also added to the pop-up when it is open; OnStillFullScreenStateChange does
// the same for a pop-up opened later.
HRESULT CStillFrame::InitAcceleratorTable() {
  if (!accelerator_) return S_OK;
  std::vector<ACCEL> entries;
  accelerator_->GetAccelerators(0xFFFFFFFF, entries);
  for (const ACCEL& entry : entries) {
    const QKeySequence keys = AcceleratorKeySequence(entry);
    if (keys.isEmpty()) continue;
    auto* action = new QAction(this);
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // Copied for the lambda, because the entries are gone when this method returns.
    const UINT command = entry.cmd;
    connect(action, &QAction::triggered, this, [this, command] { RunEnabledCommand(command); });
    addAction(action);
    if (fullScreen_) fullScreen_->addAction(action);
    accelerators_.push_back(action);
  }
  return S_OK;
}

// Deleting an action also takes it out of every widget it was added to, so the pop-up needs no
// separate removal.
void CStillFrame::UninitAcceleratorTable() {
  for (QAction* action : accelerators_) delete action;
  accelerators_.clear();
}

HRESULT CStillFrame::ResetAcceleratorTable() {
  UninitAcceleratorTable();
  return InitAcceleratorTable();
}

// The caller receives a reference of its own and has to release it.
HRESULT CStillFrame::GetKBAccelerator(IJovKBAccelerator** accelerator) {
  if (!accelerator) return E_POINTER;
  if (!accelerator_) return E_NOINTERFACE;
  *accelerator = accelerator_.Get();
  (*accelerator)->AddRef();
  return S_OK;
}

HRESULT CStillFrame::SetMarkerManager(IJovMarkerManager* manager, INT hide) {
  markers_ = platform::ComPtr<IJovMarkerManager>(manager);
  if (toolWnd_) toolWnd_->UpdateControls();
  // Hiding a visible window leads through hideEvent to SetMarkerIndex(-1), which already works on
  // the new manager stored above.
  if (hide) this->hide();
  return S_OK;
}

// An index the manager refuses empties the view and the title but is still stored, so -1 serves as
// "nothing shown". Without a manager nothing changes and the answer is S_FALSE.
HRESULT CStillFrame::SetMarkerIndex(INT index) {
  if (log_) log_->InfoLog(L"CStillFrame::SetMarkerIndex(%d)", index);
  if (!markers_) return S_FALSE;
  const INT fit = settings_ ? settings_->GetInitialStillSizefitToWindow() : 1;
  JOV_UI_STATE_MARKER_INFO_PTR marker;
  if (FAILED(markers_->GetMarker(index, marker)) || !marker) {
    if (View()) View()->SetFile({}, fit, 0);
    setWindowTitle({});
  } else {
    // Clipping needs both the product feature and the user's setting; a missing product or
    // settings object turns it off.
    const bool clipping = product_ && product_->IsPlayerFeatureEnabled(kFeatureStillClipping) && settings_ &&
                          settings_->GetUseStillClipping() != 0;
    if (View()) View()->SetFile(marker->filePath, fit, clipping ? 1 : 0);
    setWindowTitle(QString::fromStdWString(FileNamePart(marker->filePath)));
  }
  shownIndex_ = index;
  if (toolWnd_) toolWnd_->UpdateControls();
  return S_OK;
}

bool CStillFrame::HasMarkers() { return markers_ && markers_->GetMarkerCount() > 0; }

void CStillFrame::OnPrevStill() {
  if (!HasMarkers()) return;
  const INT count = markers_->GetMarkerCount();
  // Wraps around: with 5 markers, index 0 and the empty state -1 both lead to 4.
  SetMarkerIndex(shownIndex_ <= 0 ? count - 1 : shownIndex_ - 1);
}

void CStillFrame::OnNextStill() {
  if (!HasMarkers()) return;
  const INT count = markers_->GetMarkerCount();
  // With 5 markers, 4 wraps to 0, and -1 also steps to 0.
  SetMarkerIndex(shownIndex_ < count - 1 ? shownIndex_ + 1 : 0);
}

bool CStillFrame::OnCommand(UINT id) {
  if (View() && View()->OnCommand(id)) return true;
  switch (id) {
    case ID_PREV_STILL:
      OnPrevStill();
      return true;
    case ID_NEXT_STILL:
      OnNextStill();
      return true;
    case ID_STILL_FULLSCREEN:
    case ID_CANCEL_STILL_FULLSCREEN:
      // Posted rather than called, so that the toggle, which may destroy the pop-up, runs after
      // the current handler has returned.
      platform::ui::PostMessage(platform::ui::HandleOf(this), WM_STILL_FULLSCREEN_TOGGLE, 0, 0);
      return true;
    default:
      return false;
  }
}

void CStillFrame::RunEnabledCommand(UINT id) {
  // Shortcuts and posted commands never run what the update rules disable
  // (Esc outside full screen, stepping without markers).
  platform::ui::CommandState state{true, false};
  // A command without an update rule makes OnUpdateCommand answer false and is still passed on;
  // only an explicit disable stops it.
  if (OnUpdateCommand(id, state) && !state.enabled) return;
  OnCommand(id);
}

// Asks the view first, in the same order as OnCommand, so that the part that enables a command is
// also the one that runs it.
bool CStillFrame::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  if (View() && View()->OnUpdateCommand(id, state)) return true;
  switch (id) {
    case ID_PREV_STILL:
    case ID_NEXT_STILL:
      state.enabled = HasMarkers();
      return true;
    case ID_STILL_FULLSCREEN:
      state.enabled = true;
      return true;
    case ID_CANCEL_STILL_FULLSCREEN:
      state.enabled = InFullScreen();
      return true;
    default:
      return false;
  }
}

LRESULT CStillFrame::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_COMMAND:
      RunEnabledCommand(static_cast<UINT>(wParam));
      break;
    case WM_STILL_FULLSCREEN_TOGGLE:
      OnStillFullScreenStateChange();
      break;
    case WM_STILL_POPUP_ALT_F4:
      if (InFullScreen())
        OnStillFullScreenStateChange();
      else
        platform::ui::PostMessage(platform::ui::HandleOf(this), WM_CLOSE, 0, 0);
      break;
    case WM_CLOSE:
      close();
      break;
    case WM_STILL_CLIPPING:
      // The sender gets the HRESULT of the clipping as the message result; the other messages
      // answer 0.
      return OnStillClipping();
    default:
      break;
  }
  return 0;
}

// A null window means the primary screen. The geometry is that of the whole screen, including
// areas kept for panels.
HRESULT CStillFrame::GetFullScreenRect(QWidget* window, QRect* rect) {
  if (!rect) return E_POINTER;
  QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) {
    *rect = QRect();
    return E_FAIL;
  }
  *rect = screen->geometry();
  return S_OK;
}

// Toggles on the existence of the pop-up: without one it is created around the view and tool bar,
// otherwise both come home and it is destroyed.
void CStillFrame::OnStillFullScreenStateChange() {
  if (!View()) return;
  if (!fullScreen_) {
    fullScreen_ =
        std::make_unique<CStillFullScreenWnd>(View(), this, toolWnd_, settings_.Get(), accelerator_.Get(), runMode_);
    for (QAction* action : accelerators_) fullScreen_->addAction(action);
    QRect screen;
    GetFullScreenRect(this, &screen);
    fullScreen_->setGeometry(screen);
    fullScreen_->show();
    fullScreen_->activateWindow();
  } else {
    // A widget deletes its children, so the view and the tool bar must be back under the client
    // area before the pop-up is reset. Changing the parent hides a widget, hence the show calls.
    View()->setParent(client_);
    View()->show();
    if (toolWnd_) {
      // The plain widget flag drops any window flags, so the tool bar is embedded again.
      toolWnd_->setParent(client_, Qt::Widget);
      toolWnd_->show();
    }
    fullScreen_.reset();
    // Has to follow the change of parents, as it places only children of the client area.
    LayoutControls();
    activateWindow();
  }
  ApplyInitialZoom();
}

// The zoom is posted as a command, so it runs after the resizing done by the toggle. Without
// settings the still is fitted.
void CStillFrame::ApplyInitialZoom() {
  const bool fit = !settings_ || settings_->GetInitialStillSizefitToWindow() != 0;
  platform::ui::PostMessage(platform::ui::HandleOf(View()), WM_COMMAND, fit ? ID_STILL_FIT : ID_STILL_ACTUAL_SIZE, 0);
}

// Saves the selection under the first free name and adds a marker for it at the source's track and
// frame. The order matters: the marker is added only once the file was saved, and the main window
// is told only once the marker exists.
HRESULT CStillFrame::OnStillClipping() {
  if (log_) log_->InfoLog(L"CStillFrame::OnStillClipping()");
  if (!markers_ || !View()) return E_UNEXPECTED;
  JOV_UI_STATE_MARKER_INFO_PTR source;
  HRESULT result = markers_->GetMarker(shownIndex_, source);
  if (FAILED(result)) return result;
  const INT type = settings_ ? settings_->GetStillFileFormatType() : 1;
  std::wstring path;
  bool found = false;
  // Tries 0 to 9999 in turn: if the names for 0 and 1 exist, 2 is used.
  for (int sequence = 0; sequence <= kLastSequence && !found; ++sequence) {
    result = markers_->MakeStillFilePath(sequence, source->trackNo, source->markerFrame, type, path);
    if (FAILED(result)) return result;
    std::error_code error;
    // The link itself is tested, not its target, so a dangling link also counts as a taken name.
    found = !std::filesystem::exists(std::filesystem::symlink_status(platform::PathFromWide(path), error));
  }
  if (!found) {
    if (log_) log_->ErrorLog(L"every clipping still name of the marker is taken");
    return HRESULT_FROM_WIN32(ERROR_FILE_EXISTS);
  }
  result = View()->SaveClippingStill(type, path);
  if (FAILED(result)) return result;
  result =
      markers_->AddMarker(JOV_MARKER_TYPE_USER, source->trackID, source->trackNo, source->markerFrame, path.c_str(),
                          source->userMarkerDetailType | kMarkerDetailClipped, source->previewLayoutType);
  if (FAILED(result)) return result;
  if (const HWND main = platform::ui::MainWindow()) platform::ui::PostMessage(main, WM_MARKER_LIST_CHANGED, 1, 0);
  return S_OK;
}

void CStillFrame::LayoutControls() {
  if (!client_) return;
  const QSize area = client_->size();
  int top = 0;
  // Parts that are in the pop-up have another parent and are skipped; without the tool bar the
  // view starts at 0.
  if (toolWnd_ && toolWnd_->parentWidget() == client_) {
    top = toolWnd_->GetPreferredHeight();
    toolWnd_->setGeometry(0, 0, area.width(), top);
    toolWnd_->update();
  }
  if (View() && View()->parentWidget() == client_) {
    // A client area 20 high under a bar of 32 gives the view height 0 instead of -12.
    View()->setGeometry(0, top, area.width(), std::max(0, area.height() - top));
    View()->viewport()->update();
  }
}

void CStillFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  LayoutControls();
}

void CStillFrame::closeEvent(QCloseEvent* event) {
  if (isVisible() && settings_) {
    const QRect normal = normalGeometry();
    // QRect::right() is one less than x plus width, so the exclusive edges are computed: x 100 and
    // width 800 give 900. The normal geometry keeps the unmaximized size.
    const RECT stored{normal.left(), normal.top(), normal.x() + normal.width(), normal.y() + normal.height()};
    // A setting the document cannot take keeps its value before.
    (void)settings_->SetStillFrameWindowRect(&stored);
  }
  if (quit_) quit_(context_);
  // In mode 1 the window really closes and is deleted, so the pop-up first gives the view back. In
  // other modes the close is refused and the frame only hides, ready to be shown again.
  if (runMode_ == 1) {
    if (fullScreen_) OnStillFullScreenStateChange();
    event->accept();
    setAttribute(Qt::WA_DeleteOnClose);
    return;
  }
  event->ignore();
  hide();
}

void CStillFrame::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  // Spontaneous events come from the window system, as on minimizing, and keep the still; hiding
  // by the program clears it.
  if (!event->spontaneous() && markers_) SetMarkerIndex(-1);
}
