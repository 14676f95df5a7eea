#include "YolFileBrowser/optionpages/CPropPage.h"

#include <QLayout>
#include <utility>

CPropPage::CPropPage(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {}

BOOL CPropPage::OnApply() {
  if (initialized_) WriteValues();
  return TRUE;
}

void CPropPage::showEvent(QShowEvent* event) {
  if (!initialized_) {
    initialized_ = true;
    OnInitDialog();
    // Arranged at once for what the page now shows, hidden controls and new texts included.
    if (layout()) layout()->activate();
  }
  QWidget::showEvent(event);
}
