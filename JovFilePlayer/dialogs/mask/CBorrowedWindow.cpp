/*
 * MoveInto records the window's place and GiveBack replays it, at the latest from the destructor.
 * The widgets are held by QPointer, so one deleted meanwhile reads as null. The loan must end
 * before the area is destroyed, because Qt deletes children with their parent.
 */
#include "JovFilePlayer/dialogs/mask/CBorrowedWindow.h"

#include <QBoxLayout>
#include <QSplitter>

CBorrowedWindow::CBorrowedWindow(QWidget* window)
    : window_(window), previousParent_(window ? window->parentWidget() : nullptr) {}

CBorrowedWindow::~CBorrowedWindow() { GiveBack(); }

void CBorrowedWindow::MoveInto(QWidget& area) {
  // A second call during a loan would record the area itself as the place to return to.
  if (!window_ || Lent()) return;
  previousParent_ = window_->parentWidget();
  geometry_ = window_->geometry();
  hidden_ = window_->isHidden();
  if (auto* splitter = qobject_cast<QSplitter*>(previousParent_.data())) {
    splitterIndex_ = splitter->indexOf(window_);
    splitterSizes_ = splitter->sizes();
  } else if (auto* box = previousParent_ ? qobject_cast<QBoxLayout*>(previousParent_->layout()) : nullptr) {
    // Index and stretch must be read before setParent, which takes the window out of its layout.
    layoutIndex_ = box->indexOf(window_.data());
    if (layoutIndex_ >= 0) layoutStretch_ = box->stretch(layoutIndex_);
  }
  area_ = &area;
  window_->setParent(&area);
  FillArea();
  // setParent hides a widget, so it has to be shown again.
  window_->show();
}

void CBorrowedWindow::FillArea() {
  if (window_ && area_) window_->setGeometry(area_->rect());
}

void CBorrowedWindow::GiveBack() {
  if (!Lent()) return;
  area_ = nullptr;
  if (!window_) return;
  auto* splitter = qobject_cast<QSplitter*>(previousParent_.data());
  auto* box = previousParent_ && !splitter ? qobject_cast<QBoxLayout*>(previousParent_->layout()) : nullptr;
  if (splitter && splitterIndex_ >= 0) {
    splitter->insertWidget(splitterIndex_, window_);
    // Sizes come after the insertion, which shares out the space anew.
    splitter->setSizes(splitterSizes_);
  } else if (box && layoutIndex_ >= 0) {
    window_->setParent(previousParent_);
    box->insertWidget(layoutIndex_, window_, layoutStretch_);
  } else {
    window_->setParent(previousParent_);
    window_->setGeometry(geometry_);
  }
  window_->setHidden(hidden_);
  splitterIndex_ = -1;
  layoutIndex_ = -1;
}
