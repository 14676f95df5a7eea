/*
 * Checks how a thumbnail is fitted into an area and how the popup fades, rests, moves and hides.
 * The popup reads pointer and clock through callbacks, so tests change both by assigning fixture
 * members, while fades and rest checks run in real time and have to be waited for.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "YolFileBrowser/dialogs/CReportThumbnail.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

TEST(ReportThumbnailFit, BarsGoWhereTheImageIsShorterThanTheArea) {
  struct Case {
    const char* what;
    QSize image;
    QRect area;
    QRect fitted;
  };
  // The limiting side fills the area; the other is rounded down and centred. For 1920x1080 in
  // 316x236 the height is 316 * 1080 / 1920 = 177.75, so 177, and the top is 2 + (236 - 177) / 2 =
  // 31.
  const Case cases[] = {
      {"wide image: bars above and below", {160, 90}, {0, 0, 100, 100}, {0, 22, 100, 56}},
      {"tall image: bars left and right", {90, 160}, {0, 0, 100, 100}, {22, 0, 56, 100}},
      {"same shape: no bars", {200, 100}, {0, 0, 100, 50}, {0, 0, 100, 50}},
      {"area shrunk by a margin", {1920, 1080}, {2, 2, 316, 236}, {2, 31, 316, 177}},
      {"small image is enlarged", {16, 32}, {1, 1, 98, 98}, {25, 1, 49, 98}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FitThumbnail(c.image, c.area), c.fitted);
  }
}

class ReportThumbnail : public testing::Test {
 protected:
  ReportThumbnail() {
    environment_.cursor = [this] { return cursor_; };
    environment_.nowMs = [this] { return nowMs_; };
    // A new QImage has undefined pixels until it is filled.
    image_->fill(Qt::white);
  }

  QPoint cursor_{300, 200};
  qint64 nowMs_ = 1'000'000;
  ReportThumbnailEnvironment environment_;
  std::shared_ptr<QImage> image_ = std::make_shared<QImage>(160, 90, QImage::Format_RGB32);
  const QRect row_{100, 190, 600, 20};
};

}  // namespace

TEST_F(ReportThumbnail, FadesInWithoutBlockingAndStaysWhileThePointerRestsUpToFiveSeconds) {
  CReportThumbnail popup(environment_);
  popup.ShowThumbnail(image_, row_, 120, 160);
  EXPECT_LT(popup.Opacity(), 255) << "the fade runs on after the call returns";
  EXPECT_EQ(popup.geometry(), QRect(300, 218, 120, 160));
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup.Opacity() == 255; }, kWaitCapMs));
  SaveScreenshot(popup);

  nowMs_ += 5000;
  QTest::qWait(450);  // a couple of rest checks at the limit itself
  EXPECT_TRUE(popup.IsResting());
  EXPECT_EQ(popup.Opacity(), 255);

  // Exactly 5000 ms still counts as resting; 5001 is past the limit.
  nowMs_ += 1;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, kWaitCapMs));
  EXPECT_FALSE(popup.IsResting());
  EXPECT_EQ(popup.Opacity(), 0) << "never below zero";

  // The next fade starts from zero, in whole steps.
  nowMs_ += 10;
  popup.ShowThumbnail(image_, row_, 120, 160);
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup.Opacity() > 0; }, kWaitCapMs));
  // A start from -1 would step to 31 and then 63, and fail here.
  EXPECT_EQ(popup.Opacity() % 32, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup.Opacity() == 255; }, kWaitCapMs));
}

TEST_F(ReportThumbnail, LeavingTheRowHidesItAndAShowWhileVisibleOnlyMovesIt) {
  CReportThumbnail popup(environment_);
  popup.ShowThumbnail(image_, row_, 120, 160);
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup.Opacity() == 255; }, kWaitCapMs));
  // Still inside the row, which spans y 190 to 209, so the popup stays up.
  cursor_ = {320, 200};
  popup.ShowThumbnail(image_, row_, 100, 80);
  EXPECT_EQ(popup.Opacity(), 255) << "already shown: no new fade";
  EXPECT_EQ(popup.geometry(), QRect(320, 218, 100, 80));

  // Below the row, with the clock unchanged, so the time limit cannot be what hides the popup.
  cursor_ = {320, 250};
  ASSERT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, kWaitCapMs));
  EXPECT_EQ(popup.Opacity(), 0);
}
