/*
 * Builds a QMessageBox from a Windows style word and maps the clicked button back to its Windows
 * ID. The constructor creates the buttons and records each one's ID, Run shows the box through the
 * modal runner and looks up the answer, and End clicks a button from code. The owner widget may
 * delete the box at any of these stages, so it is held by a QPointer that is checked before use.
 */
#include "platform/ui/QtMessageBox.h"

#include <QEvent>
#include <QPushButton>
#include <QWidget>
#include <vector>

#include "platform/ui/Services.h"

namespace platform::ui {
namespace {

struct BoxButton {
  int id;
  QMessageBox::StandardButton standard;  // NoButton for a button Qt has no standard one for
  // Set only when standard is NoButton; null otherwise.
  const char* text;
};

// The order matters: the default button flag counts positions in this list. An unknown type falls
// back to a lone OK.
std::vector<BoxButton> ButtonsOf(UINT style) {
  const BoxButton ok{IDOK, QMessageBox::Ok, nullptr};
  const BoxButton cancel{IDCANCEL, QMessageBox::Cancel, nullptr};
  const BoxButton yes{IDYES, QMessageBox::Yes, nullptr};
  const BoxButton no{IDNO, QMessageBox::No, nullptr};
  const BoxButton retry{IDRETRY, QMessageBox::Retry, nullptr};
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {ok, cancel};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, QMessageBox::Abort, nullptr}, retry, {IDIGNORE, QMessageBox::Ignore, nullptr}};
    case MB_YESNOCANCEL:
      return {yes, no, cancel};
    case MB_YESNO:
      return {yes, no};
    case MB_RETRYCANCEL:
      return {retry, cancel};
    case MB_CANCELTRYCONTINUE:
      return {
          cancel, {IDTRYAGAIN, QMessageBox::NoButton, "&Try Again"}, {IDCONTINUE, QMessageBox::NoButton, "&Continue"}};
    default:
      return {ok};
  }
}

QMessageBox::Icon IconOf(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONWARNING:
      return QMessageBox::Warning;
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The rectangle a box is centred on: a window with its frame, a child
// window in screen coordinates.
QRect ScreenRectOf(const QWidget& widget) {
  if (widget.isWindow()) return widget.frameGeometry();
  // A child's own geometry is relative to its parent, so its corner is mapped to the screen first.
  return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size());
}

// Moves the box so that its centre is its owner's once it is shown, when Qt
// has given it its final size, as the centring hook of Windows does on the
// box's activation.
class CentreOnOwner final : public QObject {
 public:
  // Being a child of the box, the filter is deleted with it and needs no other owner.
  CentreOnOwner(QMessageBox& box, HWND owner) : QObject(&box), box_(box), owner_(owner) {
    box.installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::ShowToParent) return false;
    // Resolved at each showing, because the owner may have gone since the box was made; the box
    // then stays where Qt put it.
    const QWidget* owner = WidgetOf(owner_);
    if (!owner) return false;
    const QRect around = ScreenRectOf(*owner);
    const QSize size = box_.frameGeometry().size();
    // An owner at left 100 and 800 wide with a box 300 wide puts the box at 100 + 250 = 350.
    box_.move(around.left() + (around.width() - size.width()) / 2,
              around.top() + (around.height() - size.height()) / 2);
    return false;
  }

 private:
  QMessageBox& box_;
  HWND owner_;
};

}  // namespace

QtMessageBox::QtMessageBox(const MessageBoxRequest& request) : box_(new QMessageBox(WidgetOf(request.owner))) {
  if (request.centred) new CentreOnOwner(*box_, request.owner);
  box_->setWindowTitle(QString::fromStdWString(request.caption));
  // Keeps Qt from reading markup in the text, so tags appear as written.
  box_->setTextFormat(Qt::PlainText);
  box_->setText(QString::fromStdWString(request.text));
  box_->setIcon(IconOf(request.style));

  const std::vector<BoxButton> buttons = ButtonsOf(request.style);
  // MB_DEFBUTTON2 is 0x0100, which shifts to index 1: No in a Yes/No box. An index past the last
  // button selects the first.
  const auto defaultIndex = static_cast<std::size_t>((request.style & MB_DEFMASK) >> 8);
  const int defaultId = buttons[defaultIndex < buttons.size() ? defaultIndex : 0].id;
  for (const BoxButton& wanted : buttons) {
    QPushButton* button = wanted.standard != QMessageBox::NoButton
                              ? box_->addButton(wanted.standard)
                              : box_->addButton(QString::fromUtf8(wanted.text), QMessageBox::AcceptRole);
    ids_.emplace(button, wanted.id);
    if (wanted.id == defaultId) box_->setDefaultButton(button);
  }
}

// The pointer is null if the owner has already deleted the box, and deleting null does nothing.
QtMessageBox::~QtMessageBox() { delete box_.data(); }

int QtMessageBox::Run() {
  if (!box_) return 0;
  CurrentServices().modal->Run(*box_);
  // The owner may have been destroyed while the modal loop ran, taking the box and its buttons
  // along, so the check is repeated before the buttons are compared.
  if (!box_) return 0;
  for (const auto& [button, id] : ids_) {
    if (button == box_->clickedButton()) return id;
  }
  return 0;
}

void QtMessageBox::End(int id) {
  if (!box_) return;
  for (const auto& [button, buttonId] : ids_) {
    if (buttonId == id) {
      // A click takes the same path as the user's own, so Run finds this button as the one
      // clicked.
      button->click();
      return;
    }
  }
}

}  // namespace platform::ui
