#pragma once
// The dialog that picks one month of a run of consecutive months by year and
// month. A year need not hold every month of the run, so OK is enabled only
// for a pair that names a month of the run.

#include <QDialog>
#include <vector>

#include "platform/win/Records.h"

class QComboBox;
class QPushButton;

class CDlgMonthSelect final : public QDialog {
 public:
  // Only year and month of firstMonth count; monthCount >= 1 and
  // selectedIndex < monthCount.
  CDlgMonthSelect(const SYSTEMTIME& firstMonth, int monthCount, int selectedIndex);

  // IDOK when a month was chosen; GetSelectedIndex then names it.
  int DoModal();
  int GetSelectedIndex() const { return selectedIndex_; }

 protected:
  void accept() override;

 private:
  int ChosenMonth() const;
  void UpdateOkButton();

  std::vector<int> months_;  // year * 100 + month, in order
  int selectedIndex_;
  QComboBox* yearBox_;
  QComboBox* monthBox_;
  QPushButton* okButton_;
};
