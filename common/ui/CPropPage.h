#pragma once
// The base of the options sheets' pages (the browser's and the player's). A page reads its values
// the first time it is shown and writes them into the settings object only
// when the sheet is closed with OK; a page the user never opened writes
// nothing, so it cannot overwrite what another page or the file holds.

#include <QString>
#include <QWidget>
#include <initializer_list>

#include "platform/win/Types.h"

class QAbstractButton;
class QComboBox;

class CPropPage : public QWidget {
 public:
  explicit CPropPage(QString title, QWidget* parent = nullptr);

  // "Branch::Page", the sheet's tree path of the page.
  const QString& Title() const { return title_; }
  // The sheet's OK: writes the page's values when it was shown. TRUE. A
  // sheet that does not know this class sends YOL_PROP_PAGE_APPLY_EVENT
  // instead, which does the same.
  BOOL OnApply();
  bool IsInitialized() const { return initialized_; }

 protected:
  // Fills the controls from the settings.
  virtual void OnInitDialog() = 0;
  // Writes the controls' values into the settings.
  virtual void WriteValues() = 0;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QString title_;
  bool initialized_ = false;
};

// Gives widget the control id as its object name, the way the pages' callers
// and tests find a control.
template <typename Widget>
Widget* NamedControl(Widget* widget, UINT id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

// Selects the item whose data is value, or the first item when none is.
void SelectItemData(QComboBox& box, int value);

// Keeps dependents enabled exactly while check is checked, now and on every click.
void FollowCheckBox(QAbstractButton& check, std::initializer_list<QWidget*> dependents);
