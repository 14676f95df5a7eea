// The column table both lists share, on a bare header: the one thing the
// kinds of list set apart (the alignment of a column the chooser shows
// again), and that nothing happens before the list builds its columns.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableView>
#include <optional>
#include <vector>

#include "JovFilePlayer/lists/columns/ListColumns.h"

namespace {

constexpr INT kLeft = 0;
constexpr INT kRight = 1;

// Both columns are right-aligned, so a left-aligned one can have got that from nowhere but the
// chooser's format. The ids 10 and 11 differ from the positions 0 and 1, which shows up any mix-up
// of the two.
std::vector<LIST_COLUMN_INFO> TwoRightAlignedColumns(IJovProductPlayerSetting*) {
  return {{10, 1, 80, 1, kRight}, {11, 1, 60, 2, kRight}};
}

class RowlessModel final : public ListColumnsModel {
 public:
  int rowCount(const QModelIndex& = {}) const override { return 0; }
  QVariant data(const QModelIndex&, int) const override { return {}; }
};

// An empty format leaves a column that is shown again with the alignment from its table record.
ListColumns::Kind KindWith(std::optional<INT> chooserFormat) {
  return {TwoRightAlignedColumns, "Columns.xml", "urn:columns", chooserFormat};
}

}  // namespace

TEST(ListColumnsTest, AColumnShownAgainGoesLastAtItsWidthWithTheKindsAlignmentOrItsOwn) {
  const struct {
    std::optional<INT> chooserFormat;
    INT expected;
  } cases[] = {{kLeft, kLeft}, {std::nullopt, kRight}};
  for (const auto& test : cases) {
    RowlessModel model;
    QTableView view;
    view.setModel(&model);
    int headerChanges = 0;
    ListColumns columns(KindWith(test.chooserFormat), [&headerChanges] { ++headerChanges; });
    columns.BuildColumns(nullptr, nullptr, model, *view.horizontalHeader());
    // The same command toggles: this call hides column 10 and leaves 11 alone, the next one
    // appends 10 behind it, at section 1.
    columns.OnCommand(ListColumns::kCommandColumnFirst);
    EXPECT_EQ(model.HeaderItems().size(), 1U);
    columns.OnCommand(ListColumns::kCommandColumnFirst);
    ASSERT_EQ(model.HeaderItems().size(), 2U);
    EXPECT_EQ(model.HeaderItems().back().id, 10);
    EXPECT_EQ(model.HeaderItems().back().format, test.expected);
    EXPECT_EQ(view.horizontalHeader()->sectionSize(1), 80);
    // The count covers the build as well as the two commands.
    EXPECT_EQ(headerChanges, 3);
  }
}

// Neither a header nor a model has been handed over yet, so each of these calls has to return
// without using one and without reporting a header change.
TEST(ListColumnsTest, BeforeTheListBuildsItsColumnsCommandsAndSavingDoNothing) {
  int headerChanges = 0;
  ListColumns columns(KindWith(kLeft), [&headerChanges] { ++headerChanges; });
  columns.OnCommand(ListColumns::kCommandRestoreColumns);
  columns.OnCommand(ListColumns::kCommandColumnFirst);
  columns.OnSectionResized(0, 5);
  columns.Save();
  EXPECT_TRUE(columns.Table().empty());
  EXPECT_EQ(headerChanges, 0);
}
