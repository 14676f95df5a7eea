// The customize pages' list of buttons offscreen: its columns and picture
// cell at two DPI scales, "Show" and "Hide" beside each name, hidden rows
// in grey, the pictures in the first column, and the rows shown again after
// the page changed them.

#include "JovFilePlayer/timeline/buttons/CTLButtonListCtrl.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "support/ScopedServices.h"
#include "support/Screenshot.h"

namespace {

APP_CONDITION_TLBUTTON_LIST SampleRows() {
  APP_CONDITION_TLBUTTON_LIST rows;
  const std::tuple<UINT, INT, const wchar_t*, QColor> samples[] = {
      {313, 1, L"Play", QColor(60, 160, 60)},
      {316, 0, L"Pause", QColor(160, 60, 60)},
      {kTLButtonSeparator, 1, L"Separator", QColor()},
  };
  for (const auto& [id, shown, text, colour] : samples) {
    auto row = std::make_shared<_APP_CONDITION_TLBUTTON>();
    row->controlId = id;
    row->show = shown;
    row->text = text;
    if (colour.isValid()) {
      row->image = std::make_shared<QImage>(48, 48, QImage::Format_ARGB32);
      row->image->fill(colour);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(CTLButtonListCtrlTest, SetupMakesTheColumnsAndTheCellAtTheListsScale) {
  for (const float scale : {1.0f, 1.5f}) {
    ScopedServices services;
    services->dpiOverride = platform::ui::DpiScale{scale, scale};
    CTLButtonListCtrl list(nullptr);
    list.Setup();
    EXPECT_EQ(list.model()->columnCount(), 2);
    EXPECT_EQ(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Button"));
    EXPECT_EQ(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Show/Hide"));
    EXPECT_EQ(list.columnWidth(0), static_cast<int>(220 * scale));
    EXPECT_EQ(list.columnWidth(1), static_cast<int>(80 * scale));
    EXPECT_EQ(list.iconSize(), QSize(static_cast<int>(48 * scale), static_cast<int>(27 * scale)));
    EXPECT_EQ(list.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(list.showGrid());
  }
}

TEST(CTLButtonListCtrlTest, RowsShowTheirNameStateAndPictureAndHiddenOnesAreGrey) {
  ScopedServices services;
  services->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
  CTLButtonListCtrl list(nullptr);
  list.Setup();
  list.SetRows(SampleRows());
  QAbstractItemModel& model = *list.model();
  ASSERT_EQ(model.rowCount(), 3);
  EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("Play"));
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Show"));
  EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Hide"));
  EXPECT_EQ(model.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
  for (int column = 0; column < 2; ++column)
    EXPECT_EQ(model.index(1, column).data(Qt::ForegroundRole).value<QColor>().rgb(), qRgb(0xA0, 0xA0, 0xA0));
  // The picture fills the cell at its aspect; a row without one shows none.
  const QPixmap picture = model.index(0, 0).data(Qt::DecorationRole).value<QPixmap>();
  EXPECT_EQ(picture.size(), QSize(27, 27));
  EXPECT_EQ(picture.toImage().pixelColor(13, 13), QColor(60, 160, 60));
  EXPECT_FALSE(model.index(2, 0).data(Qt::DecorationRole).isValid());
  EXPECT_FALSE(model.index(0, 1).data(Qt::DecorationRole).isValid());

  // The page hides a row and moves it; the list shows it so.
  std::swap(list.Rows()[0]->show, list.Rows()[1]->show);
  list.RefreshRows();
  EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Hide"));
  EXPECT_EQ(model.index(1, 1).data().toString(), QStringLiteral("Show"));
  list.resize(330, 140);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  SaveScreenshot(list);
}

}  // namespace
