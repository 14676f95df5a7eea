// The bar's hover pop-up and the timeline header beside the real bar: the
// pop-up shows the frame under the mouse over a track's file while the
// player rests, goes when the mouse leaves a file, plays, drags or leaves
// the bar, and dies with the content; the header's rows, zoom and near-end
// step follow the bar and move it.

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <thread>

#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/timeline/header/CTimeLineHeader.h"
#include "SeekBarFixture.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "support/WaitFor.h"

namespace {

class SeekBarHoverTest : public SeekBarFixture {
 protected:
  int RowMiddle(INT track) const { return bar_->Geometry().RowTop(track) + bar_->Geometry().rowHeight / 2; }
  bool HoverShown() const { return bar_->HoverWindow() && bar_->HoverWindow()->isVisible(); }
  // Waits until the pop-up shows a picture the worker made.
  bool WaitForPicture() {
    return QTest::qWaitFor([this] { return bar_->HoverWindow()->Picture() != nullptr; }, kWaitCapMs);
  }
};

TEST_F(SeekBarHoverTest, ThePopUpShowsTheFrameUnderTheMouseOverAFileWhileThePlayerRests) {
  ASSERT_EQ(settings_->SetTimelineThumbnailType(2), S_OK);
  ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
  ASSERT_EQ(settings_->SetTcDropFrame(0), S_OK);
  AddFile(0, 0, 1000);
  AddFile(0, 1500, 3000);
  Open(1000);
  ASSERT_NE(bar_->HoverWindow(), nullptr);
  EXPECT_FALSE(HoverShown());

  const QPoint over = At(500, RowMiddle(0));
  QTest::mouseMove(bar_, over);
  ASSERT_TRUE(HoverShown());
  EXPECT_TRUE(WaitForPicture());
  const INT frame = static_cast<INT>(bar_->FrameAt(over.x()));
  TIME_CODE code{};
  FrameToTimeCode(frame, 30000, 1001, FALSE, &code);
  EXPECT_EQ(bar_->HoverWindow()->TimeCodeText(),
            QString::asprintf("%02d:%02d:%02d:%02d", code.hours, code.minutes, code.seconds, code.frames));
  // Centred over the mouse, above the row's top.
  const QRect popUp = bar_->HoverWindow()->frameGeometry();
  const QPoint rowTop = bar_->mapToGlobal(QPoint(over.x(), bar_->Geometry().RowTop(0)));
  EXPECT_LE(std::abs(popUp.center().x() - rowTop.x()), 1);
  EXPECT_LT(popUp.bottom(), rowTop.y());

  // Between the files, over the ruler and the marker band there is no frame to show.
  QTest::mouseMove(bar_, At(1200, RowMiddle(0)));
  EXPECT_FALSE(HoverShown());
  QTest::mouseMove(bar_, At(500, RowMiddle(0)));
  ASSERT_TRUE(HoverShown());
  QTest::mouseMove(bar_, At(500, 5));
  EXPECT_FALSE(HoverShown());

  // Not while the player plays, nor with the pop-up switched off.
  player_->playState = PlayState_Playing;
  QTest::mouseMove(bar_, At(600, RowMiddle(0)));
  EXPECT_FALSE(HoverShown());
  player_->playState = PlayState_Paused;
  ASSERT_EQ(settings_->SetTimelineThumbnailType(0), S_OK);
  QTest::mouseMove(bar_, At(700, RowMiddle(0)));
  EXPECT_FALSE(HoverShown());
  ASSERT_EQ(settings_->SetTimelineThumbnailType(2), S_OK);

  // A drag of the cursor and leaving the bar hide it.
  QTest::mouseMove(bar_, At(800, RowMiddle(0)));
  ASSERT_TRUE(HoverShown());
  QTest::mousePress(bar_, Qt::LeftButton, Qt::NoModifier, At(800, RowMiddle(0)));
  QTest::mouseMove(bar_, At(820, RowMiddle(0)));
  EXPECT_FALSE(HoverShown());
  QTest::mouseRelease(bar_, Qt::LeftButton, Qt::NoModifier, At(820, RowMiddle(0)));
  QTest::mouseMove(bar_, At(810, RowMiddle(0)));
  ASSERT_TRUE(HoverShown());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(bar_, &leave);
  EXPECT_FALSE(HoverShown());

  // The pop-up and its worker go with the content.
  EXPECT_TRUE(SUCCEEDED(bar_->ClearContent()));
  EXPECT_EQ(bar_->HoverWindow(), nullptr);
}

TEST_F(SeekBarHoverTest, InTheAbsoluteTimeCodeModesThePopUpShowsTheRecordStartAdded) {
  ASSERT_EQ(settings_->SetTimelineThumbnailType(1), S_OK);
  ASSERT_EQ(settings_->SetRcCounterFrame(1), S_OK);
  ASSERT_EQ(settings_->SetDisplayTimecodeMode(1), S_OK);
  AddFile(0, 0, 3000);
  Open(1000);
  // A content recorded from 10:00:00;00 at 29.97 fps, drop-frame shown.
  ASSERT_EQ(settings_->SetTcDropFrame(1), S_OK);
  ASSERT_EQ(bar_->SetContent(player_.Get(), model_, markers_.Get(), files_, 1078920, nullptr), S_OK);
  QTest::mouseMove(bar_, At(0, RowMiddle(0)));
  ASSERT_TRUE(HoverShown());
  EXPECT_EQ(bar_->HoverWindow()->TimeCodeText(), QStringLiteral("10:00:00;00"));
}

class SeekBarBesideHeaderTest : public SeekBarHoverTest {
 protected:
  void MakeHeader() {
    ASSERT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    // The fixture owns the bar; the header only borrows it.
    header_ =
        std::make_unique<CTimeLineHeader>(log_.Get(), product_.Get(), settings_.Get(), accelerator_.Get(),
                                          std::shared_ptr<IHeaderSeekBar>(std::shared_ptr<void>(), bar_), nullptr);
    header_->resize(header_->sizeHint().width(), bar_->height());
    header_->SetFileManager(files_);
    header_->SetPlayer(player_.Get());
  }
  void TearDown() override { header_.reset(); }

  platform::ComPtr<IJovKBAccelerator> accelerator_;
  std::unique_ptr<CTimeLineHeader> header_;
};

TEST_F(SeekBarBesideHeaderTest, TheLabelsStandBesideTheBarsRowsAtEveryHeight) {
  product_->playerFeatures = {kSeekBarFeatureWaveform};
  ASSERT_EQ(settings_->SetWaveformShowType(2), S_OK);
  AddFile(0, 0, 1000);
  AddFile(1, 0, 1000);
  AddFile(2, 0, 1000);
  Open(1000);
  MakeHeader();
  for (const INT heights : {0, 1, 4}) {
    ASSERT_EQ(settings_->SetTimelineHeightType(heights), S_OK);
    ASSERT_EQ(settings_->SetWaveformHeightType(4 - heights), S_OK);
    const SeekBarGeometry bands = bar_->Geometry();
    const HeaderRows rows = header_->Rows();
    ASSERT_EQ(rows.count, 3) << heights;
    for (INT track = 0; track < 3; ++track) {
      EXPECT_EQ(rows.RowRect(track).top(), bands.RowTop(track)) << heights;
      EXPECT_EQ(rows.RowRect(track).height(), bands.TrackPitch()) << heights;
    }
  }
}

TEST_F(SeekBarBesideHeaderTest, TheZoomSliderAndTheNearEndStepMoveTheBar) {
  AddFile(0, 0, 3000);
  Open(1000);
  MakeHeader();
  // 3000 frames at 29.97 fps: divisors 1, 2, 4, 8, 16.
  ASSERT_EQ(header_->ZoomDivisors(), (std::vector<INT>{1, 2, 4, 8, 16}));
  header_->OnMessage(WM_SEEKBAR_ZOOM_STEP, 1, 0);
  EXPECT_EQ(bar_->GetViewLength(), 1500);
  header_->ZoomSlider().setSliderPosition(4);
  header_->ZoomSlider().triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(bar_->GetViewLength(), 187);

  // Ten seconds are 299 frames: the deepest view longer than that is 375
  // frames, the cursor goes 299 frames before the end, and the bar scrolls
  // its view to the end.
  ASSERT_EQ(settings_->SetSeekNearEndTimeSecAtOpen(10), S_OK);
  ASSERT_EQ(header_->MoveCursorNearEnd(), S_OK);
  EXPECT_EQ(header_->ZoomSlider().value(), 3);
  EXPECT_EQ(bar_->GetViewLength(), 375);
  EXPECT_EQ(bar_->GetCursor(), 2701);
  EXPECT_EQ(player_->currentFrame.load(), 2701);
  QCoreApplication::processEvents();
  EXPECT_EQ(bar_->GetViewStart(), 3000 - 375);
}

}  // namespace
