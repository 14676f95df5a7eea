/*
 * Saves pictures of widgets for people and checks layouts for tests. CutControls examines the
 * window itself and then lets Collect walk down its shown children, comparing each one's geometry
 * with its parent and its text with its own space. Both work on the layout as it is at the call,
 * so the window must have its final size by then. Findings are sentences built with Describe, and
 * an empty list means nothing was found.
 */
#include "support/Screenshot.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStyle>
#include <QTabBar>
#include <QWidget>

std::filesystem::path SaveScreenshot(QWidget& widget, const std::string& step) {
  // The name comes from the running test, so this must be called from within one; outside a test
  // the pointer is null.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  if (!step.empty()) name += "." + step;
  // Parameterised tests have slashes in their names, which would be read as folders:
  // "Sizes/Window.Fits/0" becomes "Sizes_Window.Fits_0.png".
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path folder = VYRA_SCREENSHOT_FOLDER;
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / (name + ".png");
  // A failed save marks the test as failed but does not end it; the path is returned either way.
  EXPECT_TRUE(widget.grab().save(QString::fromStdString(file.string()), "PNG")) << file;
  return file;
}

namespace {

std::string Describe(const QWidget& widget) {
  std::string text = widget.metaObject()->className();
  if (!widget.objectName().isEmpty()) {
    text += ' ';
    text += widget.objectName().toStdString();
  }
  return text;
}

// The width of a text as drawn, without its mnemonic marks.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
  // The flag leaves the mnemonic's "&" out of the measure: "&Open" is as wide as "Open".
  return metrics.size(Qt::TextShowMnemonic, text).width();
}

// Judges labels, check boxes, radio buttons, push buttons and tab bars; any other widget counts as
// not cut.
bool TextCut(const QWidget& widget) {
  if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return false;
    const QRect space = label->contentsRect();
    // Wrapped text fits itself to the width, so only the height it then needs can be too much.
    if (label->wordWrap()) return label->heightForWidth(label->width()) > label->height();
    const QSize needed = label->fontMetrics().size(Qt::TextShowMnemonic, label->text());
    return needed.width() > space.width() || needed.height() > space.height();
  }
  if (qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget)) {
    const auto& button = static_cast<const QAbstractButton&>(widget);
    // The size hint includes the box or dot beside the text, so it is compared with the whole
    // width.
    return !button.text().isEmpty() && button.sizeHint().width() > button.width();
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
    if (button->text().isEmpty()) return false;
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    int needed = TextWidth(button->fontMetrics(), button->text());
    // The 4 is the gap between icon and text. A text of 60, an icon of 16 and a margin of 6 need
    // 60 + 16 + 4 + 6 = 86, so a button 80 wide is reported.
    if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
    return needed + margin > button->width() || button->fontMetrics().height() > button->height();
  }
  if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (!tabs->isTabVisible(i)) continue;
      const QRect tab = tabs->tabRect(i);
      // A tab partly outside the bar is reported as well, even when its text fits the tab.
      if (!tabs->rect().contains(tab) || TextWidth(tabs->fontMetrics(), tabs->tabText(i)) > tab.width()) return true;
    }
  }
  return false;
}

void Collect(const QWidget& parent, std::vector<std::string>& cut) {
  for (const QObject* child : parent.children()) {
    if (!child->isWidgetType()) continue;
    const auto& widget = static_cast<const QWidget&>(*child);
    // Child windows such as dialogs are not laid out inside their parent. isVisibleTo asks whether
    // the child would show if the parent did, so the check also works on a window not yet shown.
    if (widget.isWindow() || widget.isHidden() || !widget.isVisibleTo(&parent)) continue;
    // A child's geometry is in its parent's coordinates, so the two rectangles compare directly.
    if (!parent.rect().contains(widget.geometry()))
      cut.push_back(Describe(widget) + " reaches past " + Describe(parent));
    else if (widget.width() <= 0 || widget.height() <= 0)
      cut.push_back(Describe(widget) + " has no room");
    // Checked apart from the geometry, so one widget can give two entries.
    if (TextCut(widget)) cut.push_back(Describe(widget) + " cuts its text");
    // A scrolled view's contents and a tab bar's own buttons come and go as they need.
    if (qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QTabBar*>(&widget)) continue;
    Collect(widget, cut);
  }
}

}  // namespace

std::vector<std::string> CutControls(QWidget& window) {
  std::vector<std::string> cut;
  // Collect looks only at children, so the window's own text is checked here.
  if (TextCut(window)) cut.push_back(Describe(window) + " cuts its text");
  Collect(window, cut);
  return cut;
}
