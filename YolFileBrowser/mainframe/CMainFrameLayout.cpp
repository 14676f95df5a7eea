// The frame's bars and panes: status bar at the bottom, preset panel at the
// left, list bar on top, operation panel at the right and the splitter of
// the content window and the clip information pane in the rest.
#include <QBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include "YolFileBrowser/mainframe/CMainFrame.h"
#include "YolFileBrowser/mainframe/CYolFileBrowserApp.h"

namespace {

// The status bar and pane ids become decimal object names, while the panel templates and ids are
// passed to each panel's Create.
constexpr UINT kStatusBarId = 59393;
constexpr UINT kStatusPaneId = 216;
constexpr UINT kCatalogPanelTemplate = 343;
constexpr UINT kCatalogPanelId = 344;
constexpr UINT kListBarTemplate = 355;
constexpr UINT kListBarId = 345;
constexpr UINT kTargetPanelTemplate = 101;
constexpr UINT kTargetPanelId = 333;
// Also written in decimal as an object name, so the splitter is called "59648".
constexpr UINT kFirstPaneId = 0xE900;

}  // namespace

// The bar is created even when the settings hide it, because the toggle and menu update code use
// statusBar_ without a null check.
bool CMainFrame::CreateStatusBar() {
  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName(QString::number(kStatusBarId));
  statusPane_ = new QLabel(statusBar_);
  statusPane_->setObjectName(QString::number(kStatusPaneId));
  statusBar_->addWidget(statusPane_, 1);
  setStatusBar(statusBar_);
  statusBar_->setVisible(settings_->GetStatusBarShow() != 0);
  return true;
}

// The panels are held by shared pointers and are also children of layoutHost_ in Qt. The pointers
// therefore have to let go first, or Qt would delete the same widgets again; the frame's members
// are destroyed before its base class deletes child widgets, which keeps that order.
bool CMainFrame::CreateBars() {
  layoutHost_ = new QWidget(this);
  setCentralWidget(layoutHost_);

  catalogPanel_ =
      std::make_shared<CCatalogPanel>(product_.Get(), settings_, columnTable_.Get(), localStore_.Get(),
                                      networkStore_.Get(), pluginStores_, importers_, plugin_.object.Get(), log_.Get());
  if (!catalogPanel_->Create(layoutHost_, kCatalogPanelTemplate, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT, kCatalogPanelId))
    return false;
  catalogPanel_->setVisible(settings_->GetCatalogPanelShow() != 0);

  // Unlike its two neighbours, the list bar has no show setting applied here.
  listBar_ = std::make_shared<CClipListPanel>(product_.Get(), settings_, columnTable_.Get());
  if (!listBar_->Create(layoutHost_, kListBarTemplate, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, kListBarId)) return false;

  targetPanel_ = std::make_shared<CTargetPanel>(settings_, log_.Get(), environment_.programFolder);
  if (!targetPanel_->Create(layoutHost_, kTargetPanelTemplate, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT, kTargetPanelId))
    return false;
  targetPanel_->setVisible(settings_->GetTargetPanelShow() != 0);
  return true;
}

bool CMainFrame::CreateContentWnd() {
  bool created = false;
  splitter_ = new CMySplitterWnd(layoutHost_, platform::ui::HandleOf(this));
  splitter_->setObjectName(QString::number(kFirstPaneId));

  // The parts are filled by position, so this order must match the members of ContentWndParts. The
  // panels go in as plain pointers and remain owned by the frame.
  contentWnd_ = std::make_shared<CContentWnd>(
      ContentWndParts{settings_, product_, playerSetting_, columnTable_, localStore_, networkStore_, pluginStores_,
                      localLabels_, networkLabels_, importers_, plugin_.object, catalogPanel_.get(), targetPanel_.get(),
                      exporters_, finderConditions_, platform::ComPtr<IJovLogWriter>(log_.Get()),
                      [](PlayerHooks hooks) { TheBrowserApp().SetPlayerHooks(std::move(hooks)); }});
  if (!contentWnd_->Create(splitter_)) {
    log_.Error(L" m_pContentWnd->Create() error");
  } else {
    // Added first, so the content window is pane 0 and the clip information pane 1. LayOutSplitter
    // and OnSplitterMoved index the sizes that way.
    splitter_->addWidget(contentWnd_.get());
    // Focus given to the frame goes on to the content window.
    setFocusProxy(contentWnd_.get());
    catalogPanel_->SetContentWnd(contentWnd_.get());
    targetPanel_->SetContentWnd(contentWnd_.get());
    listBar_->SetContentWnd(contentWnd_.get());
    // Called only after the list bar has been given the content window.
    listBar_->OnCbnSelchangeSort();

    clipPropView_ = new CClipPropView();
    // The pane's height is the frame's setting alone: 0 closes it.
    clipPropView_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // Adding the pane makes the splitter its parent and owner; clipPropView_ is a QPointer and
    // turns null when the pane is deleted.
    splitter_->addWidget(clipPropView_);
    clipPropView_->Initialize(settings_->GetMaxClipInfoEntry(), columnTable_.Get(), product_.Get(), settings_, this);
    contentWnd_->SetClipPropWnd(platform::ui::HandleOf(clipPropView_));
    created = true;
  }
  log_.Info(L"CreateContentWnd() done : %d", created ? 1 : 0);
  return created;
}

// Nests three layouts from the inside out. The preset panel takes the full height at the left;
// beside it the list bar lies above a row of splitter and operation panel. The stretch of 1 lets
// the splitter take the space the panels leave.
void CMainFrame::LayOutPanes() {
  auto* middle = new QHBoxLayout();
  middle->setContentsMargins(0, 0, 0, 0);
  middle->addWidget(splitter_, 1);
  middle->addWidget(targetPanel_.get());

  auto* column = new QVBoxLayout();
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(listBar_.get());
  column->addLayout(middle, 1);

  // Only this layout is installed on the host widget; the inner two get their parent through
  // addLayout.
  auto* frame = new QHBoxLayout(layoutHost_);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(catalogPanel_.get());
  frame->addLayout(column, 1);
}

void CMainFrame::ShowLoginUser() {
  // The name is empty when the plug-in has no login or gave no name, and the menu bar corner then
  // stays free.
  if (loginUserName_.empty()) return;
  log_.Info(L"draw login user");
  // With the label "User" and the name "operator1" this reads " [ User : operator1 ] ".
  auto* item = new QLabel(QString::fromStdWString(L" [ " + loginLabel_ + L" : " + loginUserName_ + L" ] "), this);
  item->setObjectName(QStringLiteral("32980"));
  item->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0)"));
  menuBar()->setCornerWidget(item, Qt::TopRightCorner);
}
