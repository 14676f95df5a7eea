/*
 * Drives the button customize page through its own controls against a settings store. A test
 * stores a button list, builds and shows the page, compares the rows of its list, and uses OnApply
 * and a reload to see what reached storage. The main and the still set are stored separately and
 * chosen by a BOOL. Rows and stored entries are held by pointer, so they are turned into pairs of
 * id and shown flag before they are compared, in order. The last tests check the size and
 * placement of the thumbnails at two display scales.
 */
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "JovFilePlayer/options/pages/ButtonCustomizeRows.h"
#include "JovFilePlayer/options/pages/CPropButtonCustomize.h"
#include "JovFilePlayer/timeline/buttons/CTLButtonListCtrl.h"
#include "OptionPagesFixture.h"
#include "support/Screenshot.h"

namespace {

using Entry = std::pair<UINT, INT>;

class ButtonCustomizeTest : public OptionPagesFixture {
 protected:
  void Store(BOOL mainSet, const std::vector<Entry>& entries) {
    CONDITION_TLBUTTON_LIST list;
    for (const auto& [id, shown] : entries)
      list.push_back(std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{id, shown}));
    ASSERT_EQ(settings_->SetConditionTLButtonList(mainSet, list), S_OK);
  }
  std::vector<Entry> Stored(BOOL mainSet) {
    CONDITION_TLBUTTON_LIST list;
    EXPECT_EQ(settings_->GetConditionTLButtonList(mainSet, list), S_OK);
    std::vector<Entry> entries;
    for (const auto& entry : list) entries.emplace_back(entry->controlId, entry->show);
    return entries;
  }
  static std::vector<Entry> Shown(CPropButtonCustomize& page) {
    std::vector<Entry> entries;
    for (const auto& row : ControlOf<CTLButtonListCtrl>(page, 1053).Rows())
      entries.emplace_back(row->controlId, row->show);
    return entries;
  }
  std::vector<Entry> Defaults(BOOL mainSet) {
    std::vector<Entry> entries;
    for (const auto& row : DefaultButtonRows(product_.Get(), mainSet)) entries.emplace_back(row->controlId, row->show);
    return entries;
  }
  static void Select(CPropButtonCustomize& page, int row) {
    auto& list = ControlOf<CTLButtonListCtrl>(page, 1053);
    list.selectRow(row);
  }
  // 1016 moves the selected row up, 1034 moves it down, 1054 flips its shown flag and 1055 brings
  // back the defaults.
  static void Click(CPropButtonCustomize& page, unsigned id) { ControlOf<QPushButton>(page, id).click(); }
  static bool Enabled(CPropButtonCustomize& page, unsigned id) { return ControlOf<QPushButton>(page, id).isEnabled(); }
};

// Stored entries keep their order and flags, 99999 has no default row and falls out, and every
// default that was not stored is appended. Applying without an edit writes this merged list back,
// so the unknown id is gone from storage too.
TEST_F(ButtonCustomizeTest, TheStoredOrderLeadsUnknownIdsDropAndNewDefaultsFollow) {
  Store(TRUE, {{328, 0}, {99999, 1}, {327, 1}});
  CPropButtonCustomize page(product_.Get(), settings_.Get(), TRUE, 0);
  page.show();
  std::vector<Entry> expected{{328, 0}, {327, 1}};
  for (const Entry& entry : Defaults(TRUE))
    if (entry.first != 328 && entry.first != 327) expected.push_back(entry);
  EXPECT_EQ(Shown(page), expected);
  EXPECT_EQ(page.OnApply(), TRUE);
  Reload();
  EXPECT_EQ(Stored(TRUE), expected);
}

TEST_F(ButtonCustomizeTest, EditsChangeOnlyTheWorkingRowsUntilOk) {
  Store(TRUE, {{327, 1}, {328, 1}});
  CPropButtonCustomize page(product_.Get(), settings_.Get(), TRUE, 0);
  page.show();
  const std::vector<Entry> loaded = Shown(page);
  // Nothing is selected yet, so there is no row the buttons could act on.
  for (unsigned id : {1016u, 1034u, 1054u}) EXPECT_FALSE(Enabled(page, id)) << id;

  Select(page, 0);
  EXPECT_FALSE(Enabled(page, 1016));
  EXPECT_TRUE(Enabled(page, 1034));
  Click(page, 1034);  // Down: 328 first
  Click(page, 1054);  // Show/Hide of 327, still selected at 1
  Select(page, static_cast<int>(loaded.size()) - 1);
  EXPECT_FALSE(Enabled(page, 1034));
  Click(page, 1016);  // Up: the last two swap
  std::vector<Entry> expected = loaded;
  // Mirrors the clicks in their order: 327 moves to index 1 first, and its flag is then cleared
  // there.
  std::swap(expected[0], expected[1]);
  expected[1].second = 0;
  std::swap(expected[expected.size() - 1], expected[expected.size() - 2]);
  EXPECT_EQ(Shown(page), expected);
  // The selection went along with the moved row, now last but one, so Down is possible again.
  EXPECT_TRUE(Enabled(page, 1034));
  EXPECT_EQ(Stored(TRUE), (std::vector<Entry>{{327, 1}, {328, 1}}));

  EXPECT_EQ(page.OnApply(), TRUE);
  Reload();
  EXPECT_EQ(Stored(TRUE), expected);
}

TEST_F(ButtonCustomizeTest, ADoubleClickOnARowTogglesItsShownFlag) {
  CPropButtonCustomize page(product_.Get(), settings_.Get(), TRUE, 0);
  // The click position comes from the laid-out cell, so the page needs a size and has to be shown
  // first.
  page.resize(520, 420);
  page.show();
  auto& list = ControlOf<CTLButtonListCtrl>(page, 1053);
  const INT shown = list.Rows()[1]->show;
  const QRect cell = list.visualRect(list.model()->index(1, 0));
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell.center());
  QCoreApplication::processEvents();
  EXPECT_EQ(list.Rows()[1]->show, shown ? 0 : 1);
}

TEST_F(ButtonCustomizeTest, RestoreDefaultKeepsTheNamesAndIsStoredOnlyOnOk) {
  product_->playerFeatures = {19};
  Store(FALSE, {{22914, 0}});
  // The run without OK comes first and must leave the stored entry alone, so the second run starts
  // from the same state.
  for (const bool ok : {false, true}) {
    CPropButtonCustomize page(product_.Get(), settings_.Get(), FALSE, 340);
    EXPECT_EQ(page.Title(), "General settings::Button customize (still)");
    page.show();
    // Copied, so that the rows from before the click stay at hand after the list has been reset.
    const auto before = ControlOf<CTLButtonListCtrl>(page, 1053).Rows();
    Click(page, 1055);
    const auto& after = ControlOf<CTLButtonListCtrl>(page, 1053).Rows();
    EXPECT_EQ(Shown(page), Defaults(FALSE));
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.front()->image, before.front()->image);
    EXPECT_FALSE(after.front()->text.empty());
    if (ok) {
      EXPECT_EQ(page.OnApply(), TRUE);
    }
    Reload();
    const std::vector<Entry> unchanged{{22914, 0}};
    EXPECT_EQ(Stored(FALSE), ok ? Defaults(FALSE) : unchanged);
  }
}

TEST_F(ButtonCustomizeTest, ThumbnailsKeepTheNormalStatesAspectCentredOnBlack) {
  // The strip holds four states side by side, so 400 x 50 gives a 2:1 picture of 100 x 50, and the
  // 100 x 50 strip further down a 1:2 one of 25 x 50.
  QImage strip(400, 50, QImage::Format_ARGB32);
  strip.fill(Qt::blue);
  struct Case {
    float scale;
    QSize size;
    QPoint inside;
    QPoint outside;
  };
  // A 2:1 state fills the width of 48 x 27 (24 rows from y 1); a 1:2 one
  // fills its height (13 columns from x 17).
  for (const Case c : {Case{1.0f, {48, 27}, {0, 1}, {0, 0}}, Case{1.5f, {72, 40}, {0, 2}, {0, 0}}}) {
    const auto thumbnail = MakeButtonThumbnail(strip, c.scale, c.scale);
    EXPECT_EQ(thumbnail->size(), c.size);
    EXPECT_EQ(thumbnail->pixelColor(c.inside), QColor(Qt::blue)) << c.scale;
    EXPECT_EQ(thumbnail->pixelColor(c.outside), QColor(Qt::black)) << c.scale;
  }
  QImage tall(100, 50, QImage::Format_ARGB32);
  tall.fill(Qt::red);
  const auto thumbnail = MakeButtonThumbnail(tall, 1.0f, 1.0f);
  // 27 / 2 gives 13 columns and (48 - 13) / 2 gives 17, so the picture covers x 17 to 29 and the
  // columns on both sides stay black.
  EXPECT_EQ(thumbnail->pixelColor(16, 13), QColor(Qt::black));
  EXPECT_EQ(thumbnail->pixelColor(17, 13), QColor(Qt::red));
  EXPECT_EQ(thumbnail->pixelColor(29, 13), QColor(Qt::red));
  EXPECT_EQ(thumbnail->pixelColor(30, 13), QColor(Qt::black));
}

TEST_F(ButtonCustomizeTest, Screenshots) {
  product_->playerFeatures = {6, 19, 20};
  for (const float scale : {1.0f, 1.5f}) {
    // Set before the page is built, since the row images checked below follow this scale.
    services_->dpiOverride = platform::ui::DpiScale{scale, scale};
    for (const BOOL mainSet : {TRUE, FALSE}) {
      CPropButtonCustomize page(product_.Get(), settings_.Get(), mainSet, mainSet ? 0 : 340);
      page.resize(static_cast<int>(520 * scale), static_cast<int>(420 * scale));
      page.show();
      const auto& rows = ControlOf<CTLButtonListCtrl>(page, 1053).Rows();
      ASSERT_FALSE(rows.empty());
      ASSERT_TRUE(rows.front()->image);
      EXPECT_EQ(rows.front()->image->size(), QSize(static_cast<int>(48 * scale), static_cast<int>(27 * scale)));
      EXPECT_FALSE(
          SaveScreenshot(page, std::string(mainSet ? "main." : "still.") + (scale == 1.0f ? "100" : "150")).empty());
    }
  }
}

}  // namespace
