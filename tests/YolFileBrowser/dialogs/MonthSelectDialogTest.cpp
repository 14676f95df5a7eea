/*
 * Checks a dialog that picks one month out of an unbroken run, given by its first month, its
 * length and the index selected at the start. The helpers set the year and month boxes by control
 * id and press OK, and the tests compare the resulting index with the place of that month in the
 * run.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "YolFileBrowser/dialogs/CDlgMonthSelect.h"
#include "platform/ui/MessageBox.h"
#include "support/Screenshot.h"

namespace {

// Only year, month and a day in the middle of the month are set; the other fields stay zero.
SYSTEMTIME Month(int year, int month) {
  SYSTEMTIME time{};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = 17;
  return time;
}

QComboBox* Box(QDialog& dialog, int id) { return dialog.findChild<QComboBox*>(QString::number(id)); }

QStringList Items(QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

void Choose(QDialog& dialog, int year, int month) {
  Box(dialog, 1239)->setCurrentText(QString::number(year));
  Box(dialog, 1220)->setCurrentText(QString::number(month));
}

// accept() may be refused and then leaves the result alone. Setting Rejected first makes sure that
// Accepted comes from this press and not from an earlier one.
bool PressOk(QDialog& dialog) {
  dialog.setResult(QDialog::Rejected);
  dialog.accept();
  return dialog.result() == QDialog::Accepted;
}

bool OkEnabled(QDialog& dialog) { return dialog.findChild<QPushButton*>(QString::number(IDOK))->isEnabled(); }

}  // namespace

TEST(MonthSelectDialog, SixMonthsFromNovemberSpanTwoYearsAndOnlyTheirMonthsAreAccepted) {
  // Index 0 is November 2025 and index 5 April 2026. The month box lists the months of both years
  // together, sorted by number.
  CDlgMonthSelect dialog(Month(2025, 11), 6, 2);
  EXPECT_EQ(Items(Box(dialog, 1239)), (QStringList{"2025", "2026"}));
  EXPECT_EQ(Items(Box(dialog, 1220)), (QStringList{"1", "2", "3", "4", "11", "12"}));
  EXPECT_EQ(Box(dialog, 1239)->currentText(), "2026") << "index 2 is January 2026";
  EXPECT_EQ(Box(dialog, 1220)->currentText(), "1");
  SaveScreenshot(dialog);

  struct Case {
    int year;
    int month;
    int index;  // -1: not a month of the run
  };
  // January 2025 and November 2026 can be put together from the two boxes but lie outside the run.
  // The valid month at the end shows that OK becomes available again after a refusal.
  const Case cases[] = {{2025, 11, 0}, {2025, 12, 1}, {2026, 4, 5}, {2025, 1, -1}, {2026, 11, -1}, {2026, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
    Choose(dialog, c.year, c.month);
    EXPECT_EQ(OkEnabled(dialog), c.index >= 0);
    EXPECT_EQ(PressOk(dialog), c.index >= 0);
    if (c.index >= 0) {
      EXPECT_EQ(dialog.GetSelectedIndex(), c.index);
    }
  }
}

TEST(MonthSelectDialog, RunsLongerThanAYearRollOverEveryDecember) {
  // Index 0 is December 2024, 1 to 12 are 2025, 13 to 24 are 2026, and 25 is January 2027.
  // December 2026 is therefore 24.
  CDlgMonthSelect dialog(Month(2024, 12), 26, 25);
  EXPECT_EQ(Items(Box(dialog, 1239)), (QStringList{"2024", "2025", "2026", "2027"}));
  EXPECT_EQ(Box(dialog, 1239)->currentText(), "2027");
  EXPECT_EQ(Box(dialog, 1220)->currentText(), "1");
  Choose(dialog, 2026, 12);
  ASSERT_TRUE(PressOk(dialog));
  EXPECT_EQ(dialog.GetSelectedIndex(), 24);
}
