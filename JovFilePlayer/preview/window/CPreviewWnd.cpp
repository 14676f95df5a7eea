/*
 * Holds the pane's children together and routes commands, while the player itself is kept by the
 * render window, from which Player() reads it back. Full screen and the information pane are
 * handed on to the main window as posted WM_COMMAND messages; only the layout commands act on the
 * player directly. Child geometry and the choice of overlay button are worked out in
 * LayoutChildren, which a resize calls; a change in the settings shows only once it runs again.
 */
#include "JovFilePlayer/preview/window/CPreviewWnd.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include "JovFilePlayer/preview/levelmeter/CAudioLevelMeterWnd.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/preview/window/PreviewLayoutCodes.h"
#include "JovFilePlayer/preview/window/PreviewPaneLayout.h"
#include "common/ui/CBmpButton.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"

namespace {

const QColor kDark(0x2E, 0x2E, 0x2E);

}  // namespace

CPreviewWnd::CPreviewWnd(IJovPlayerSetting* settings, IJovKBAccelerator* accelerator, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      accelerator_(accelerator),
      render_(new CPreviewDstWnd(settings, this)),
      meter_(new CAudioLevelMeterWnd(this)),
      openPane_(new CBmpButton(nullptr, this)),
      closedPane_(new CBmpButton(nullptr, this)),
      commands_(*this, *this) {
  setObjectName(QStringLiteral("CPreviewWnd"));
  setMinimumSize(0, 0);
  GetDpiScale(platform::ui::HandleOf(this), scaleX_, scaleY_);
  meter_->setObjectName(QString::number(kLevelMeterId));
  for (CBmpButton* button : {openPane_, closedPane_}) {
    button->setObjectName(QString::number(kInformationPaneCommand));
    connect(button, &QAbstractButton::clicked, this, [this] {
      // The lParam carries the pane's handle rather than the button's, so a click sends the same
      // message as OnCommand does for this id.
      platform::ui::PostMessage(platform::ui::MainWindow(), WM_COMMAND, kInformationPaneCommand,
                                reinterpret_cast<LPARAM>(platform::ui::HandleOf(this)));
    });
  }
  // A picture that cannot be loaded leaves its part blank.
  (void)openPane_->LoadImageStrip(kOpenPaneImage);
  (void)closedPane_->LoadImageStrip(kClosedPaneImage);
  // A starting state only: LayoutChildren picks the button from the settings.
  openPane_->show();
  closedPane_->hide();
  commands_.Add(kFullScreenCommand, QStringLiteral("&Full screen"));
}

CPreviewWnd::~CPreviewWnd() = default;

void CPreviewWnd::SetPlayer(IRovaTimeLineFilePlayer* player) {
  render_->SetPlayer(player);
  meter_->SetPlayer(player);
}

IRovaTimeLineFilePlayer* CPreviewWnd::Player() const { return render_->Player(); }

HWND CPreviewWnd::MainVideoWindow() const { return platform::ui::HandleOf(render_); }

void CPreviewWnd::LayoutChildren() {
  const PreviewPaneLayout layout = MakePreviewPaneLayout(size(), openPane_->size(), scaleX_, scaleY_);
  openPane_->move(layout.buttons);
  closedPane_->move(layout.buttons);
  // Without settings the pane counts as closed. Both buttons share one position, so exactly one of
  // them may be visible.
  const bool open =
      settings_ && InformationPaneShown(settings_->GetContentWindowShow(), settings_->GetContentWindowWidth());
  openPane_->setVisible(open);
  closedPane_->setVisible(!open);
  render_->setGeometry(layout.render);
  meter_->setGeometry(layout.meter);
  // The buttons stand over the render window, which is a sibling made before them.
  openPane_->raise();
  closedPane_->raise();
}

void CPreviewWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
  // Posted after LayoutChildren, so the main window handles it with the children already in their
  // new places.
  platform::ui::PostMessage(platform::ui::MainWindow(), kPreviewMovedMessage, 0, 0);
}

void CPreviewWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDark);
}

void CPreviewWnd::contextMenuEvent(QContextMenuEvent* event) { OpenContextMenu(event->globalPos()); }

QMenu* CPreviewWnd::OpenContextMenu(QPoint global) {
  // popup() returns at once, so the menu must outlive this call; it is deleted when the next one
  // opens. The action survives that, since addAction does not give an existing action to the menu.
  delete menu_;
  menu_ = new QMenu(this);
  menu_->setObjectName(QString::number(kContextMenuId));
  menu_->addAction(commands_.Find(kFullScreenCommand));
  if (accelerator_) accelerator_->UpdateMenuText(menu_);
  menu_->popup(global);
  return menu_;
}

bool CPreviewWnd::OnCommand(UINT id) {
  if (id == kFullScreenCommand) {
    // The main window owns the menu and runs its command.
    platform::ui::PostMessage(platform::ui::MainWindow(), WM_COMMAND, kFullScreenCommand, 0);
    return true;
  }
  if (id == kInformationPaneCommand) {
    platform::ui::PostMessage(platform::ui::MainWindow(), WM_COMMAND, kInformationPaneCommand,
                              reinterpret_cast<LPARAM>(platform::ui::HandleOf(this)));
    return true;
  }
  IRovaTimeLineFilePlayer* player = Player();
  // False tells the caller that the id is not one of this pane's. A layout command without a
  // player still counts as handled and does nothing.
  if (id < kEqualSplitCommand || id > kSelectedOnlyCommand) return false;
  if (!player) return true;
  // For example, command 345 with first selected track 2 sets layout 18, channel 2 as the main
  // picture.
  if (const std::optional<INT> layout = LayoutForCommand(id, player->GetFirstSelectedTrack()))
    player->SetLayout(*layout);
  return true;
}

bool CPreviewWnd::OnUpdateCommand(UINT, platform::ui::CommandState&) { return false; }

LRESULT CPreviewWnd::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // The low word of wParam is the command id; the high word can hold a notification code and is
  // cut off.
  if (message == WM_COMMAND) OnCommand(static_cast<UINT>(wParam & 0xFFFF));
  return 0;
}
