/*
 * The first show of a page fills its controls through OnInitDialog and sets the flag that lets
 * OnApply write them back. A sheet's apply event ends in the same OnApply. The two free helpers
 * select a combo box item by its data and tie widgets to a check box.
 */
#include "common/ui/CPropPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <utility>
#include <vector>

#include "YolPropPageApply.h"

CPropPage::CPropPage(QString title, QWidget* parent) : QWidget(parent), title_(std::move(title)) {}

BOOL CPropPage::OnApply() {
  if (initialized_) WriteValues();
  return TRUE;
}

void CPropPage::showEvent(QShowEvent* event) {
  if (!initialized_) {
    // Set before the fill, so a show event raised during OnInitDialog cannot start a second one.
    initialized_ = true;
    OnInitDialog();
    // Arranged at once for what the page now shows, hidden controls and new texts included.
    if (layout()) layout()->activate();
  }
  QWidget::showEvent(event);
}

bool CPropPage::event(QEvent* event) {
  if (event->type() != static_cast<QEvent::Type>(YOL_PROP_PAGE_APPLY_EVENT)) return QWidget::event(event);
  OnApply();
  return true;
}

void SelectItemData(QComboBox& box, int value) {
  const int found = box.findData(value);
  box.setCurrentIndex(found >= 0 ? found : 0);
}

void FollowCheckBox(QAbstractButton& check, std::initializer_list<QWidget*> dependents) {
  auto enable = [&check, widgets = std::vector<QWidget*>(dependents)] {
    for (QWidget* widget : widgets) widget->setEnabled(check.isChecked());
  };
  // Run once by hand, because toggled reports changes only and not the state the box already has.
  enable();
  QObject::connect(&check, &QAbstractButton::toggled, &check, enable);
}
