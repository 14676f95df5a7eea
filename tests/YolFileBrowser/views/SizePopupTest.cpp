// The thumbnail size popup: every slider move is written and told to the
// active view once, the tile size follows, and the popup ends and goes
// away with its close button or a click elsewhere.

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "SettingsFixture.h"
#include "YolFileBrowser/shellbase/CBmpButton.h"
#include "YolFileBrowser/views/CClipIconView.h"
#include "YolFileBrowser/views/CClipListPanelThumbnail.h"
#include "support/MessageRecorder.h"

namespace {

// A hidden-network-free fixture: the popup and the test share one settings object, while the
// callback handed to the popup names a MessageRecorder as the active view, so the messages it gets
// can be counted in viewLog_. The popup may delete itself, which is why popup_ is a QPointer: it
// turns null then, and the destructor's delete does nothing.
class SizePopupTest : public SettingsFixture {
 protected:
  SizePopupTest() {
    settings_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    settings_->Load();
    button_.resize(40, 40);
    button_.show();
    popup_ = new CClipListPanelThumbnail(settings_, [this] { return view_.Handle(); });
    popup_->ShowAt(button_);
  }
  ~SizePopupTest() override { delete popup_.data(); }

  // Runs the event loop first so that queued messages reach the log. The count covers the whole
  // test, not the time since the last call.
  size_t SizeMessages() {
    QCoreApplication::processEvents();
    return static_cast<size_t>(std::count_if(viewLog_.begin(), viewLog_.end(), [](const RecordedMessage& message) {
      return message.message == WM_THUMBNAIL_SIZE_CHANGED;
    }));
  }
  // Deferred deletes are sent explicitly, because processEvents alone does not carry them out
  // here.
  bool Gone() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return popup_.isNull();
  }

  std::shared_ptr<CBrowserSetting> settings_;
  std::vector<RecordedMessage> viewLog_;
  MessageRecorder view_{viewLog_};
  QWidget button_;
  QPointer<CClipListPanelThumbnail> popup_;
};

}  // namespace

TEST_F(SizePopupTest, EachMoveIsWrittenAndToldToTheActiveView) {
  QSlider* slider = popup_->Slider();
  EXPECT_EQ(slider->minimum(), 25);
  EXPECT_EQ(slider->maximum(), 100);
  EXPECT_EQ(slider->value(), 50) << "starts from the setting";
  EXPECT_EQ(popup_->pos(), button_.mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(SizeMessages(), 0u) << "opening changes nothing";

  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(settings_->GetThumbnailSizePercentage(), 51);
  EXPECT_EQ(SizeMessages(), 1u);
  // One step right and one back, 51 to 52 to 51, so the value ends unchanged but two more messages
  // must arrive.
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_Left);
  EXPECT_EQ(settings_->GetThumbnailSizePercentage(), 51);
  EXPECT_EQ(SizeMessages(), 3u) << "one message per move";

  // This view is not the one the callback names and gets no refresh call, so its tile size has to
  // follow from the shared settings. Home gives 25 % of 400 x 225, which is 100 x 56 after
  // rounding down.
  CClipIconView view;
  view.Initialize(product_.Get(), nullptr, settings_, nullptr, log_.Get(), nullptr);
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_EQ(view.GetTileSize().cx, 100);
  EXPECT_EQ(view.GetTileSize().cy, 56);
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(view.GetTileSize().cx, 400);
  EXPECT_EQ(view.GetTileSize().cy, 225);
}

TEST_F(SizePopupTest, TheCloseButtonEndsAndDeletesThePopup) {
  QTest::mouseClick(popup_->CloseButton(), Qt::LeftButton);
  EXPECT_TRUE(Gone());
}

TEST_F(SizePopupTest, AClickElsewhereEndsItAndKeepsTheLastSize) {
  QTest::keyClick(popup_->Slider(), Qt::Key_PageUp);
  const int chosen = settings_->GetThumbnailSizePercentage();
  EXPECT_GT(chosen, 50);
  // The point is relative to the popup's own corner, so negative coordinates lie outside it.
  QTest::mouseClick(popup_.data(), Qt::LeftButton, Qt::NoModifier, QPoint(-30, -30));
  EXPECT_TRUE(Gone());
  EXPECT_EQ(settings_->GetThumbnailSizePercentage(), chosen);
}
