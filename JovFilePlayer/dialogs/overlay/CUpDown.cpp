#include "JovFilePlayer/dialogs/overlay/CUpDown.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

CUpDown::CUpDown(QWidget& parent, QLineEdit& buddy, int minimum, int maximum)
    : QWidget(&parent),
      buddy_(buddy),
      minimum_(minimum),
      maximum_(maximum),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void CUpDown::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

void CUpDown::Step(int delta) {
  bool number = false;
  const int value = buddy_.text().trimmed().toInt(&number);
  buddy_.setText(QString::number(std::clamp((number ? value : 0) + delta, minimum_, maximum_)));
  if (clicked_) clicked_();
}
