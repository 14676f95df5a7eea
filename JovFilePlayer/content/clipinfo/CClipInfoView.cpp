/*
 * Shows the clip information as a read-only HTML page in a text browser. Initialize stores the
 * host's interfaces and SetClipInfo the current clip; both end in RefreshPage, which builds the
 * page anew from these members and the display scale. F5 takes the same path, so a change in the
 * settings or comments appears with the next refresh. Copying and selecting go through a context
 * menu made for each request.
 */
#include "JovFilePlayer/content/clipinfo/CClipInfoView.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextFrame>

#include "JovFilePlayer/content/clipinfo/ClipInfoPage.h"
#include "common/text/TextTableRules.h"
#include "common/time/LocalTimeNow.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Handle.h"

namespace {

// The page's background; its body element names the same colour.
const QColor kPageBackground(0x20, 0x20, 0x20);
// Set through the palette in the constructor, together with the background.
const QColor kPageText(0xf0, 0xf0, 0xf0);

// The page is shown at the browser's "smaller" text size, one step below
// the medium size, then at an optical zoom of 90 % of the display scale.
constexpr double kSmallerTextStep = 1.0;  // points, as QTextEdit::zoomOut steps
// Multiplied with the display scale in RefreshPage.
constexpr double kOpticalZoom = 0.9;

}  // namespace

// today is handed to the page builder with every refresh, so a replaced clock takes effect from
// the next one.
CClipInfoView::CClipInfoView() : today(&LocalTimeNow) {
  setObjectName(QStringLiteral("ClipInfoView"));
  // A link in the page must not replace it: the browser does not navigate by itself, and the
  // interaction flags allow text selection but no link activation.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  // The body's colours are not read by a text browser: the palette gives them.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, kPageBackground);
  colours.setColor(QPalette::Text, kPageText);
  setPalette(colours);
}

void CClipInfoView::Initialize(IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                               IServerApiClipComment* clipComment, IServerApiMedicalInfoMask* medicalMask,
                               IJovKBAccelerator* accelerator) {
  product_ = platform::ComPtr<IJovProductPlayerSetting>(product);
  settings_ = platform::ComPtr<IJovPlayerSetting>(settings);
  clipComment_ = platform::ComPtr<IServerApiClipComment>(clipComment);
  medicalMask_ = platform::ComPtr<IServerApiMedicalInfoMask>(medicalMask);
  accelerator_ = platform::ComPtr<IJovKBAccelerator>(accelerator);
  // Comes last because it builds the first page from the members set above. It also drops a clip
  // shown earlier.
  SetClipInfo(nullptr, nullptr);
}

// Both arguments may be null, which builds the page without a clip. The members keep the clip for
// later refreshes.
void CClipInfoView::SetClipInfo(SOURCE_INFO_PTR source, IRovaTimeLineFilePlayer* player) {
  source_ = std::move(source);
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  RefreshPage();
}

void CClipInfoView::RefreshPage() {
  ClipInfoPageInputs inputs;
  inputs.product = product_.Get();
  inputs.settings = settings_.Get();
  inputs.clipComment = clipComment_.Get();
  inputs.medicalMask = medicalMask_.Get();
  inputs.source = source_.get();
  inputs.player = player_.Get();
  // Read on each refresh, so a view moved to a display with another scale gets the right size with
  // the next one.
  inputs.scaleX = platform::ui::GetDpiScale(platform::ui::HandleOf(this)).x;
  inputs.today = today;
  page_ = BuildClipInfoPage(inputs);
  // The widget's own font stays the medium size each refresh starts from.
  QFont zoomed = font();
  // With a 12 point widget font and a scale of 1.5 this is (12 - 1) x 0.9 x 1.5 = 14.85 points.
  // The result goes to the document, not to the widget; otherwise the next refresh would start
  // from 14.85 and shrink or grow the text again.
  zoomed.setPointSizeF((font().pointSizeF() - kSmallerTextStep) * kOpticalZoom * inputs.scaleX);
  document()->setDefaultFont(zoomed);
  setHtml(QString::fromUtf8(page_.data(), static_cast<qsizetype>(page_.size())));
  // Has to follow setHtml, which replaces the document's content and with it the tables this call
  // works on.
  DropTableRules(*document()->rootFrame());
}

// Every request gets an empty answer, so an image or style sheet named in the page is not read
// from disk through this widget.
QVariant CClipInfoView::loadResource(int, const QUrl&) { return {}; }

QMenu* CClipInfoView::CreateContextMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("ClipInfoMenu"));
  // Copy is offered only with a selection; Select all is there in either case.
  if (textCursor().hasSelection()) {
    QAction* copyAction = menu->addAction(QStringLiteral("&Copy"));
    copyAction->setData(kCopyCommand);
    connect(copyAction, &QAction::triggered, this, &QTextBrowser::copy);
  }
  QAction* selectAction = menu->addAction(QStringLiteral("Select &all"));
  selectAction->setData(kSelectAllCommand);
  connect(selectAction, &QAction::triggered, this, &QTextBrowser::selectAll);
  // Runs after all actions are added, since it works on the finished menu, whose actions carry
  // their command numbers as data.
  if (accelerator_) accelerator_->UpdateMenuText(menu);
  return menu;
}

void CClipInfoView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  // popup() returns at once, so the menu has to outlive this function. It is deleted after it
  // hides, and deleteLater rather than a direct delete lets a chosen action still fire.
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  menu->popup(event->globalPos());
}

void CClipInfoView::keyPressEvent(QKeyEvent* event) {
  // F5 with a modifier is not taken here and goes to the text browser like other keys.
  if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
    RefreshPage();
    event->accept();
    return;
  }
  QTextBrowser::keyPressEvent(event);
}
