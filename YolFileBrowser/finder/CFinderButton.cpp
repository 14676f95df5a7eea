/*
 * Turns clicks on the finder's three buttons into messages posted to other windows, and works out
 * how high the bar must be for a given width. The bar holds no conditions and calls no item
 * itself. SetWindows supplies the targets, and FitToWidth is to be called again whenever the width
 * changes, because it decides how the Save text breaks.
 */
#include "YolFileBrowser/finder/CFinderButton.h"

#include <QGridLayout>
#include <QPushButton>

#include "YolFileBrowser/finder/CFinderItemView.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "common/ui/DialogUnits.h"
#include "platform/ui/MessageBridge.h"

namespace {

QString SaveText() { return QStringLiteral("Save as search condition presets"); }

}  // namespace

CFinderButton::CFinderButton(QWidget* parent)
    : QWidget(parent),
      search_(new QPushButton(QStringLiteral("Search "), this)),
      clear_(new QPushButton(QStringLiteral("Clear"), this)),
      save_(new QPushButton(SaveText(), this)) {
  setObjectName(QStringLiteral("FinderButton"));
  search_->setObjectName(QStringLiteral("317"));
  clear_->setObjectName(QStringLiteral("1011"));
  save_->setObjectName(QStringLiteral("1147"));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(67, 67, 67));
  colours.setColor(QPalette::WindowText, Qt::white);
  setPalette(colours);
  setAutoFillBackground(true);
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addWidget(search_, 0, 0);
  layout->addWidget(clear_, 0, 1);
  layout->addWidget(save_, 1, 0, 1, 2);
  resize(DialogUnitsToPixels(*this, 130, 42));

  using platform::ui::PostMessage;
  // The handles are read at the click and not when the lambda is made, so SetWindows may come
  // after construction.
  QObject::connect(search_, &QPushButton::clicked, this, [this] {
    PostMessage(mainWindow_, kClearKeywordMessage, 0, 0);
    PostMessage(frameView_, kFinderSearchMessage, 0, 0);
  });
  QObject::connect(clear_, &QPushButton::clicked, this, [this] {
    PostMessage(mainWindow_, kClearKeywordMessage, 0, 0);
    PostMessage(frameView_, kFinderClearMessage, 0, 0);
  });
  QObject::connect(save_, &QPushButton::clicked, this,
                   [this] { PostMessage(contentWindow_, WM_FINDER_CONDITION_REGISTER, 0, 0); });
}

int CFinderButton::FitToWidth(int width) {
  const QMargins margins = layout()->contentsMargins();
  // A bar of 200 with side margins of 6 leaves 188 for the Save button, which spans both columns.
  const int room = width - margins.left() - margins.right();
  // Back to one line before measuring; otherwise a bar that has grown wider would keep the old
  // break.
  save_->setText(SaveText());
  if (save_->sizeHint().width() > room) {
    // The text breaks at the last blank after which its first line still fits.
    const QString text = SaveText();
    QString wrapped = text;
    // Tries "Save as search condition" over "presets" first, then "Save as search" over "condition
    // presets", and so on towards the front. If no break fits, the last one tried stays, after
    // "Save".
    for (qsizetype blank = text.lastIndexOf(u' '); blank > 0; blank = text.lastIndexOf(u' ', blank - 1)) {
      wrapped = text.left(blank) + u'\n' + text.mid(blank + 1);
      save_->setText(wrapped);
      if (save_->sizeHint().width() <= room) break;
    }
    save_->setText(wrapped);
  }
  // Drops the layout's cached sizes, so the height answered below counts the new text.
  layout()->invalidate();
  return layout()->sizeHint().height();
}

void CFinderButton::SetWindows(HWND mainWindow, HWND frameView, HWND contentWindow) {
  mainWindow_ = mainWindow;
  frameView_ = frameView;
  contentWindow_ = contentWindow;
}
