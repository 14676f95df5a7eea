/*
 * Lets the user pick a month through a year box and a month box. The constructor expands the run
 * into a list of month codes and fills each box with the distinct years or months found in it.
 * Each change of a box compares the code of the shown pair with that list to enable or disable OK.
 * accept turns the pair back into an index into the run, which is what the caller reads.
 */
#include "YolFileBrowser/dialogs/CDlgMonthSelect.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <set>

#include "platform/ui/Services.h"

namespace {

// Hands the widget back so that it can be named inside a member initialiser.
template <typename Widget>
Widget* Named(Widget* widget, UINT id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

// The set yields the values ascending and without duplicates. Each number is also stored as item
// data, which ChosenMonth reads back.
void Fill(QComboBox& box, const std::set<int>& values, int wanted) {
  for (int value : values) {
    box.addItem(QString::number(value), value);
    if (value == wanted) box.setCurrentIndex(box.count() - 1);
  }
}

}  // namespace

CDlgMonthSelect::CDlgMonthSelect(const SYSTEMTIME& firstMonth, int monthCount, int selectedIndex)
    : selectedIndex_(selectedIndex),
      yearBox_(Named(new QComboBox(this), 1239)),
      monthBox_(Named(new QComboBox(this), 1220)),
      okButton_(Named(new QPushButton(QStringLiteral("OK"), this), IDOK)) {
  setObjectName(QStringLiteral("655"));
  setWindowTitle(QStringLiteral("Select month to show"));
  std::set<int> years;
  std::set<int> monthsOfYear;
  for (int i = 0; i < monthCount; ++i) {
    // Counts months from January of the first year. With a run from November 2023, i = 2 gives
    // offset 12, hence year 2024 and month 1, stored as 202401.
    const int offset = firstMonth.wMonth - 1 + i;
    const int year = firstMonth.wYear + offset / 12;
    const int month = offset % 12 + 1;
    months_.push_back(year * 100 + month);
    years.insert(year);
    monthsOfYear.insert(month);
  }
  // Relies on monthCount being at least 1: clamp needs a valid range and at() an element. A
  // negative index shows the first month.
  const int shown = months_.at(static_cast<std::size_t>(std::clamp(selectedIndex, 0, monthCount - 1)));
  Fill(*yearBox_, years, shown / 100);
  Fill(*monthBox_, monthsOfYear, shown % 100);

  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), IDCANCEL);
  okButton_->setDefault(true);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Year"), this), 0, 0);
  grid->addWidget(yearBox_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Month"), this), 1, 0);
  grid->addWidget(monthBox_, 1, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  grid->addLayout(buttons, 2, 0, 1, 2);
  adjustSize();
  UpdateOkButton();

  connect(yearBox_, &QComboBox::currentIndexChanged, this, [this] { UpdateOkButton(); });
  connect(monthBox_, &QComboBox::currentIndexChanged, this, [this] { UpdateOkButton(); });
  connect(okButton_, &QPushButton::clicked, this, &CDlgMonthSelect::accept);
  connect(cancel, &QPushButton::clicked, this, &CDlgMonthSelect::reject);
}

int CDlgMonthSelect::DoModal() {
  return platform::ui::CurrentServices().modal->Run(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

int CDlgMonthSelect::ChosenMonth() const {
  return yearBox_->currentData().toInt() * 100 + monthBox_->currentData().toInt();
}

void CDlgMonthSelect::UpdateOkButton() {
  // A run from November 2023 to February 2024 offers the months 1, 2, 11 and 12 for both years.
  // Choosing 2023 and 1 gives 202301, which is not in the list, so OK is disabled.
  okButton_->setEnabled(std::find(months_.begin(), months_.end(), ChosenMonth()) != months_.end());
}

void CDlgMonthSelect::accept() {
  const auto found = std::find(months_.begin(), months_.end(), ChosenMonth());
  if (found == months_.end()) return;
  // The constructor stored the months in order, so the position in the list is the offset from the
  // first month.
  selectedIndex_ = static_cast<int>(found - months_.begin());
  QDialog::accept();
}
