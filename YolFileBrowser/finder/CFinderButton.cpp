#include "YolFileBrowser/finder/CFinderButton.h"

#include <QGridLayout>
#include <QPushButton>

#include "YolFileBrowser/finder/CFinderItemView.h"
#include "YolFileBrowser/finder/FinderMessages.h"
#include "common/DialogUnits.h"
#include "platform/ui/MessageBridge.h"

CFinderButton::CFinderButton(QWidget* parent)
    : QWidget(parent),
      search_(new QPushButton(QStringLiteral("Search "), this)),
      clear_(new QPushButton(QStringLiteral("Clear"), this)),
      save_(new QPushButton(QStringLiteral("Save as search condition presets"), this)) {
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
  setFixedSize(DialogUnitsToPixels(*this, 130, 42));

  using platform::ui::PostMessage;
  QObject::connect(search_, &QPushButton::clicked, this, [this] {
    PostMessage(mainWindow_, kClearKeywordMessage, 0, 0);
    PostMessage(frameView_, kFinderSearchMessage, 0, 0);
  });
  QObject::connect(clear_, &QPushButton::clicked, this, [this] {
    PostMessage(mainWindow_, kClearKeywordMessage, 0, 0);
    PostMessage(frameView_, kFinderClearMessage, 0, 0);
  });
  QObject::connect(save_, &QPushButton::clicked, this,
                   [this] { PostMessage(contentWindow_, kFinderSavePresetMessage, 0, 0); });
}

void CFinderButton::SetWindows(HWND mainWindow, HWND frameView, HWND contentWindow) {
  mainWindow_ = mainWindow;
  frameView_ = frameView;
  contentWindow_ = contentWindow;
}
