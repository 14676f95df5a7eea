// The clip information view as a window: its context menu with the
// shortcut texts, F5 rebuilding the page, and nothing fetched for the page.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

#include "FakeClipServices.h"
#include "JovFilePlayer/content/clipinfo/CClipInfoView.h"
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

class ClipInfoViewTest : public ::testing::Test {
 protected:
  // The settings and the accelerator must exist before view_.Initialize takes them, and the
  // comment is set before SetClipInfo so that the first page already holds "first". The checks are
  // EXPECT because gtest's ASSERT macros return from the function, which a constructor does not
  // allow.
  ClipInfoViewTest() : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))) {
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
    EXPECT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    EXPECT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    // SYSTEMTIME has the day of the week as its third field: 3, 3, 4 is March, Wednesday, the 4th,
    // and the time is 05:06:07.
    source_->recordStartTime = SYSTEMTIME{2026, 3, 3, 4, 5, 6, 7, 0};
    clip_->comment = L"first";
    // One fake serves as both clip arguments, so changing clip_ changes what the view sees through
    // either.
    view_.Initialize(product_.Get(), settings_.Get(), clip_.Get(), clip_.Get(), accelerator_.Get());
    view_.resize(320, 240);
    view_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view_));
    view_.SetClipInfo(source_, player_.Get());
  }

  static QStringList Texts(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) texts << action->text();
    return texts;
  }

  // The order matters: folder_ comes before product_, which is built from its path, and view_
  // comes last so that it is destroyed before everything it was given.
  TemporaryFolder folder_;
  ScopedServices services_;
  platform::ComPtr<FakeProduct> product_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  platform::ComPtr<FakeClipServices> clip_ = FakeClipServices::Create();
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  std::shared_ptr<_SOURCE_INFO> source_ = std::make_shared<_SOURCE_INFO>();
  CClipInfoView view_;
};

TEST_F(ClipInfoViewTest, TheMenuOffersCopyOnlyForASelectionAndShowsTheShortcuts) {
  // The caller owns the returned menu, hence the delete after each use.
  QMenu* plain = view_.CreateContextMenu();
  EXPECT_EQ(Texts(*plain), QStringList{QStringLiteral("Select &all\tCtrl+A")});
  delete plain;

  view_.selectAll();
  QMenu* selected = view_.CreateContextMenu();
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(Texts(*selected), (QStringList{QStringLiteral("&Copy\tCtrl+C"), QStringLiteral("Select &all\tCtrl+A")}));
  // popup() returns at once, where exec() would block the test until the menu closes.
  selected->popup(view_.mapToGlobal(QPoint(40, 40)));
  EXPECT_TRUE(QTest::qWaitForWindowExposed(selected));
  SaveScreenshot(*selected, "menu");
  // Entry 0 is Copy, as the list compared above shows. The whole page is selected, so the
  // clipboard is searched for the comment, not compared with it.
  selected->actions().at(0)->trigger();
  EXPECT_NE(QGuiApplication::clipboard()->text().indexOf(QStringLiteral("first")), -1);
  delete selected;
}

TEST_F(ClipInfoViewTest, F5RebuildsThePageAndNothingNamedIsFetched) {
  ASSERT_NE(view_.Page().find("first"), std::string::npos);
  // The view is not told of this change; only the key press below can bring the new text onto the
  // page.
  clip_->comment = L"second";
  QTest::keyClick(&view_, Qt::Key_F5);
  EXPECT_NE(view_.Page().find("second"), std::string::npos);
  EXPECT_FALSE(
      view_.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("http://example.com/a.png"))).isValid());
  EXPECT_FALSE(view_.openLinks());
}

// The page shows one text size step below medium at 90 % of the display
// scale, from the view's own size on every refresh.
TEST_F(ClipInfoViewTest, ThePageIsOneTextSizeSmallerAtNinetyPercentOfTheDisplayScale) {
  const double medium = view_.font().pointSizeF();
  // Keeps medium - 1 well above zero. It also catches a font sized in pixels, for which Qt reports
  // -1 points.
  ASSERT_GT(medium, 2.0);
  // The repeated 1.5 shows that sizes do not build up: a refresh that started from its own last
  // result would give a different size the second time.
  for (const float scale : {1.0F, 1.5F, 1.5F}) {
    services_->dpiOverride = platform::ui::DpiScale{scale, scale};
    view_.RefreshPage();
    // With a medium size of 9 and a scale of 1.5 this expects (9 - 1) * 0.9 * 1.5 = 10.8 points.
    EXPECT_DOUBLE_EQ(view_.document()->defaultFont().pointSizeF(), (medium - 1.0) * 0.9 * scale) << scale;
    EXPECT_DOUBLE_EQ(view_.font().pointSizeF(), medium) << "the medium size stays";
  }
}

}  // namespace
