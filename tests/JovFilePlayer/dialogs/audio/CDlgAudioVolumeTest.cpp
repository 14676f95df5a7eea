// The volume pop-up over a test player's audio control and the real player
// settings: the slider and the mute button drive both, muting keeps the
// slider, the pop-up stands above the volume button, and a click elsewhere
// closes it, tells its owner and deletes it.

#include "JovFilePlayer/dialogs/audio/CDlgAudioVolume.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "../../support/WindowTestPlayer.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/ui/CBmpButton.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Open creates the pop-up over a player, settings and an owner window that records its messages.
// The tests work its slider and buttons and then compare the player and the settings, which must
// always agree. As the pop-up can delete itself, it is held by a QPointer and not by value.
class CDlgAudioVolumeTest : public ::testing::Test {
 protected:
  // The owner is placed and shown first, because the click outside needs a real window to land on.
  void SetUp() override {
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    owner_.setGeometry(100, 100, 600, 400);
    owner_.show();
  }
  // Runs before the members are destroyed, so the pop-up goes ahead of the player and settings it
  // uses. If it has already deleted itself the pointer is null and nothing happens.
  void TearDown() override { delete popup_.data(); }

  CDlgAudioVolume& Open() {
    popup_ = new CDlgAudioVolume(player_.Get(), settings_.Get(), owner_.Handle(), kAnchor);
    return *popup_;
  }
  // Processes events first, so that a closing message still in the queue has reached the recorder
  // before the count.
  int Closed() {
    QCoreApplication::processEvents();
    int count = 0;
    for (const RecordedMessage& message : messages_)
      count += message.message == CDlgAudioVolume::kClosedMessage ? 1 : 0;
    return count;
  }

  static constexpr QRect kAnchor{300, 450, 24, 24};
  TemporaryFolder data_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<WindowTestPlayer> player_ = WindowTestPlayer::Create();
  // Declared before owner_, which records into it and therefore has to be destroyed first.
  std::vector<RecordedMessage> messages_;
  MessageRecorder owner_{messages_};
  QPointer<CDlgAudioVolume> popup_;
};

TEST_F(CDlgAudioVolumeTest, ItOpensAboveTheButtonWithThePlayersVolumeAndMuteState) {
  // Set before opening, since the pop-up takes its starting state from the player.
  player_->volume = 35;
  CDlgAudioVolume& popup = Open();
  EXPECT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.Slider().value(), 35);
  EXPECT_EQ(popup.Slider().maximum(), 100);
  EXPECT_TRUE(popup.SoundButton().isVisible());
  EXPECT_FALSE(popup.MutedButton().isVisible());
  const QRect place = popup.geometry();
  // With the anchor at 300, 450 the left edge is at 292, and the pop-up's height plus a gap of 8
  // lies above 450.
  EXPECT_EQ(place.topLeft(), QPoint(kAnchor.left() - 8, kAnchor.top() - place.height() - 8));
  // The 24 is three gaps of 8: before the button, between button and slider, and after the slider.
  // The slider thus starts at the button's width plus 16.
  EXPECT_EQ(place.width(), popup.SoundButton().width() + popup.Slider().width() + 24);
  EXPECT_EQ(popup.Slider().x(), popup.SoundButton().width() + 16);
  EXPECT_EQ(CutControls(popup), std::vector<std::string>{});
  SaveScreenshot(popup);
}

TEST_F(CDlgAudioVolumeTest, TheSliderSetsTheVolumeAndMutingKeepsIt) {
  CDlgAudioVolume& popup = Open();
  popup.Slider().setValue(60);
  EXPECT_EQ(player_->volume, 60);
  EXPECT_EQ(settings_->GetAudioVolume(), 60);

  QTest::mouseClick(&popup.SoundButton(), Qt::LeftButton);
  EXPECT_EQ(player_->muted, 1);
  EXPECT_EQ(settings_->GetAudioMute(), 1);
  EXPECT_TRUE(popup.MutedButton().isVisible());
  EXPECT_FALSE(popup.SoundButton().isVisible());
  EXPECT_EQ(popup.Slider().value(), 60) << "muting keeps the slider";
  EXPECT_EQ(player_->volume, 60);
  EXPECT_EQ(CutControls(popup), std::vector<std::string>{});
  SaveScreenshot(popup, "muted");

  // The two buttons replace each other, so unmuting means clicking the other one, which is the one
  // now visible.
  QTest::mouseClick(&popup.MutedButton(), Qt::LeftButton);
  EXPECT_EQ(player_->muted, 0);
  EXPECT_EQ(settings_->GetAudioMute(), 0);
  EXPECT_TRUE(popup.SoundButton().isVisible());
  EXPECT_EQ(player_->volume, 60);
}

TEST_F(CDlgAudioVolumeTest, AMutedPlayerOpensWithTheMutedButton) {
  player_->muted = 1;
  CDlgAudioVolume& popup = Open();
  EXPECT_TRUE(popup.MutedButton().isVisible());
  EXPECT_FALSE(popup.SoundButton().isVisible());
}

TEST_F(CDlgAudioVolumeTest, AClickOutsideClosesItAndTheOwnerHearsOfIt) {
  CDlgAudioVolume& popup = Open();
  ASSERT_TRUE(popup.isVisible());
  // Through the window system, as a real click comes, so that the pop-up sees it.
  QTest::mouseClick(owner_.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
  QTest::qWait(20);
  // Carries out a deletion requested with deleteLater, which plain event processing can leave
  // pending outside a running event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(popup_.isNull()) << "the pop-up deleted itself";
  EXPECT_EQ(Closed(), 1);
  // 100 is the test player's starting volume.
  EXPECT_EQ(player_->volume, 100) << "closing changes nothing";
}

}  // namespace
