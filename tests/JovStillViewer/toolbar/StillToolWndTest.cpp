// The still tool bar: its layout at 96 DPI, the percentage label and the zoom
// exchange with the view, the step buttons and Alt+F4.

#include <gtest/gtest.h>

#include <QTest>

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/toolbar/CStillToolWnd.h"
#include "support/MessageRecorder.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"

namespace {

class StillToolWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layout tests compare exact pixels, so the scale is fixed before any window is made.
    services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
    frame_ = std::make_unique<MessageRecorder>(frameLog_);
    frame_->resize(800, 100);
    view_ = std::make_unique<MessageRecorder>(viewLog_);
    // The bar asks through this function whether there are markers, so a test can change
    // hasMarkers_ and call UpdateControls to see the effect.
    tool_ = new CStillToolWnd(frame_.get(), [this] { return hasMarkers_; });
    tool_->SetViewWindow(view_->Handle());
    tool_->setGeometry(0, 0, 800, tool_->GetPreferredHeight());
    frame_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame_.get()));
  }
  // The messages of a kind the window got, after the queue ran.
  static std::vector<WPARAM> Received(const std::vector<RecordedMessage>& log, UINT message) {
    // Messages to the frame and the view may still wait in the queue, so it is run before the log
    // is read. The log is not cleared, and a later call also returns the earlier messages.
    QCoreApplication::processEvents();
    std::vector<WPARAM> values;
    for (const RecordedMessage& m : log) {
      if (m.message == message) values.push_back(m.wParam);
    }
    return values;
  }

  ScopedServices services_;
  std::vector<RecordedMessage> frameLog_;
  std::vector<RecordedMessage> viewLog_;
  std::unique_ptr<MessageRecorder> frame_;
  std::unique_ptr<MessageRecorder> view_;
  CStillToolWnd* tool_ = nullptr;
  bool hasMarkers_ = true;
};

TEST_F(StillToolWndTest, AtNinetySixDpiTheBarIsFortyFourHighWithButtonsTenFromTheTop) {
  EXPECT_EQ(tool_->GetPreferredHeight(), 44);
  const UINT order[] = {ID_PREV_STILL, ID_NEXT_STILL, ID_STILL_ACTUAL_SIZE, ID_STILL_FIT};
  int x = 0;
  for (const UINT command : order) {
    CBmpButton* button = tool_->Button(command);
    ASSERT_TRUE(button) << command;
    EXPECT_EQ(button->size(), QSize(24, 24)) << command;
    EXPECT_EQ(button->y(), 10) << command;
    EXPECT_GT(button->x(), x) << command;
    x = button->x();
  }
  // From left to right: 20, then 20 + 24 + 6 = 50 within the pair of step buttons, then 50 + 24 +
  // 12 = 86 after the wider gap between groups.
  EXPECT_EQ(tool_->Button(ID_PREV_STILL)->x(), 20);
  EXPECT_EQ(tool_->Button(ID_NEXT_STILL)->x(), 20 + 24 + 6);
  EXPECT_EQ(tool_->Button(ID_STILL_ACTUAL_SIZE)->x(), 50 + 24 + 12);
  EXPECT_EQ(tool_->Slider()->size(), QSize(160, 20));
  // The slider is 20 high beside buttons of 24, so it sits 2 lower, at 12, to share their centre
  // line.
  EXPECT_EQ(tool_->Slider()->y(), 10 + (24 - 20) / 2);
  SaveScreenshot(*frame_);
}

TEST_F(StillToolWndTest, TheLabelShowsTheSlidersPercentage) {
  const struct {
    int position;
    const char* label;
  } cases[] = {{0, "10%"}, {50, "100%"}, {70, "251%"}, {75, "316%"}, {100, "1000%"}};
  for (const auto& c : cases) {
    tool_->Slider()->setValue(c.position);
    EXPECT_EQ(tool_->LabelText().toStdString(), c.label) << c.position;
  }
}

TEST_F(StillToolWndTest, TheSliderAndTheViewExchangeTheZoom) {
  tool_->Slider()->setValue(75);
  // The message carries the position plus 50, so 75 goes out as 125 and, the other way, 120 sets
  // the slider to 70. Values past the end, such as 200, stop at 100.
  EXPECT_EQ(Received(viewLog_, WM_STILL_ZOOM), std::vector<WPARAM>{125});
  const struct {
    WPARAM zoom;
    int position;
  } cases[] = {{120, 70}, {50, 0}, {150, 100}, {200, 100}, {10, 100}};
  for (const auto& c : cases) {
    tool_->OnMessage(WM_STILL_ZOOM, c.zoom, 0);
    EXPECT_EQ(tool_->Slider()->value(), c.position) << c.zoom;
  }
  // The one message is from the setValue call above. If the bar echoed the view's zooms, the two
  // would keep answering each other.
  EXPECT_EQ(Received(viewLog_, WM_STILL_ZOOM).size(), 1u) << "the view's own zoom is not sent back";
}

TEST_F(StillToolWndTest, StepButtonsGoToTheFrameAndSizeButtonsToTheView) {
  QTest::mouseClick(tool_->Button(ID_NEXT_STILL), Qt::LeftButton);
  QTest::mouseClick(tool_->Button(ID_STILL_FIT), Qt::LeftButton);
  EXPECT_EQ(Received(frameLog_, WM_COMMAND), std::vector<WPARAM>{ID_NEXT_STILL});
  EXPECT_EQ(Received(viewLog_, WM_COMMAND), std::vector<WPARAM>{ID_STILL_FIT});
  hasMarkers_ = false;
  // The buttons follow the markers only when asked to. The size buttons stay enabled, since they
  // act on the view and not on the marker list.
  tool_->UpdateControls();
  EXPECT_FALSE(tool_->Button(ID_PREV_STILL)->isEnabled());
  EXPECT_FALSE(tool_->Button(ID_NEXT_STILL)->isEnabled());
  EXPECT_TRUE(tool_->Button(ID_STILL_FIT)->isEnabled());
}

TEST_F(StillToolWndTest, AltF4GoesToTheFrame) {
  QTest::keyClick(tool_, Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(Received(frameLog_, WM_STILL_POPUP_ALT_F4).size(), 1u);
}

}  // namespace
