// The timeline window over the real timeline player on a clip ffmpeg made:
// Play plays and the cursor follows on the window's timer, a click on the
// seek bar behind the cursor takes the player back there through the seek
// worker, Pause stops it, Rewind plays backward at 1.5x, and the panel
// shows the clip's length.

#include <gtest/gtest.h>

#include <QTest>

#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "PlayerMedia.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/MainWindow.h"
#include "platform/win/Module.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using namespace std::chrono_literals;

// The same key goes to the IN/OUT model, the marker manager and the file manager, so all three are
// built for one content.
constexpr const wchar_t* kContentKey = L"case 9_0a1b2c3d";

class TimelineOnTheTimelinePlayerTest : public ::testing::Test {
 protected:
  // A failed ASSERT leaves this method at once and the test body is skipped, but TearDown still
  // runs, so it has to cope with a player that was never created. The environment, DPI scale, main
  // window and folders are set before the player and the window exist.
  void SetUp() override {
    environment_.Set("VYRA_AUDIO_OUTPUT", "silent");
    services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
    platform::ui::SetMainWindow(mainWindow_.Handle());
    product_->thumbnailFolder = platform::WideFromPath(folder_.Path() / "Thumbnails");
    product_->stillImageFolder = platform::WideFromPath(folder_.Path() / "Still");
    ASSERT_EQ(library_.Load(L"RovaPlayer.dll"), S_OK);
    // decltype takes the factory's signature from its declaration; the function itself comes from
    // the module loaded just before, so a failed load must stop here.
    auto create = library_.Export<decltype(&CreateRovaTimeLineFilePlayer)>("CreateRovaTimeLineFilePlayer");
    ASSERT_TRUE(create);
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    ASSERT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    // 300 frames is what the seek bar must report later, and the panel's 00:00:10 follows from it
    // at about 30 frames a second.
    const std::string movie = MakePlayerMovie(folder_, "case 9.mp4", 300);
    ASSERT_FALSE(movie.empty());
    ASSERT_EQ(create(player_.ReleaseAndGetAddressOf(), nullptr), S_OK);
    ASSERT_EQ(player_->AddFile(0, 0, platform::Utf8ToWide(movie).c_str(), nullptr, 0), S_OK);
    ASSERT_EQ(player_->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    ASSERT_EQ(player_->CreatePreview(), S_OK);
  }
  // The window goes first because it was handed the model, the markers, the files and the player.
  // Those holders of the player follow, and the player is closed last, when none of them is left
  // to call it.
  void TearDown() override {
    window_.reset();
    files_.reset();
    model_.reset();
    markers_.Reset();
    if (player_) {
      EXPECT_EQ(player_->Close(), S_OK);
    }
    platform::ui::SetMainWindow(nullptr);
  }
  // The initial value is returned if the call fails; the EXPECT then marks the test as failed
  // without ending a wait that polls this.
  PlayState State() {
    PlayState state = PlayState_Stopped;
    EXPECT_EQ(player_->GetPlayState(&state), S_OK);
    return state;
  }
  INT Current() {
    INT frame = -1;
    EXPECT_EQ(player_->GetCurrentFrame(&frame), S_OK);
    return frame;
  }

  // Members are destroyed in reverse order, which this order relies on: player_ is released before
  // library_, whose module holds its code, mainWindow_ goes before the messages_ it was given, and
  // product_ is initialised from a folder_ that already exists.
  ScopedEnvironment environment_;
  ScopedServices services_;
  std::vector<RecordedMessage> messages_;
  MessageRecorder mainWindow_{messages_};
  platform::Module library_;
  TemporaryFolder folder_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<IJovKBAccelerator> accelerator_;
  ComPtr<IRovaTimeLineFilePlayer> player_;
  std::shared_ptr<CInOutManager> model_;
  ComPtr<IJovMarkerManager> markers_;
  std::shared_ptr<CTimeLineFileManager> files_;
  std::unique_ptr<CTimeLineWnd> window_;
};

TEST_F(TimelineOnTheTimelinePlayerTest, PlayPauseRewindAndAClickDriveThePlayer) {
  model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), kContentKey, player_.Get(), 0);
  ASSERT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(),
                                product_->stillImageFolder, kContentKey, player_.Get(), 0),
            S_OK);
  files_ =
      std::make_shared<CTimeLineFileManager>(log_.Get(), product_.Get(), settings_.Get(), kContentKey, player_.Get(),
                                             std::vector<std::wstring>{}, [](IRovaFileReader**) { return E_NOTIMPL; });
  EXPECT_TRUE(SUCCEEDED(files_->Refresh(nullptr)));
  window_ = std::make_unique<CTimeLineWnd>(product_.Get(), settings_.Get(), accelerator_.Get(), log_.Get(), nullptr);
  window_->resize(900, window_->GetPreferredHeight());
  window_->show();
  window_->SetContent(player_.Get(), model_, markers_.Get(), files_, 0, nullptr, TRUE, 0);
  // The preferred height is asked for again because it can differ once the window has content.
  window_->resize(900, window_->GetPreferredHeight());
  EXPECT_EQ(window_->SeekBar().GetTotalFrames(), 300);
  EXPECT_EQ(window_->PanelTexts().second, L"00:00:10");

  window_->OnCommand(ID_TIMELINE_PLAY);
  CMarkedSeekBar& bar = window_->SeekBar();
  // qWaitFor keeps the event loop running, so the window's timer can move the cursor. Waiting for
  // a frame past 40 leaves a clear gap above the click at frame 5 and the bound of 30 checked
  // after it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar.GetCursor() > 40; }, 20000)) << bar.GetCursor();
  EXPECT_EQ(State(), PlayState_Playing);
  SaveScreenshot(*window_, "playing");

  // Playing forward the player never comes back below the cursor by itself.
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar.PixelOf(5), bar.Geometry().RowTop(0) + 5));
  // Checked without waiting: the click itself moves the cursor, with one frame of slack above
  // frame 5.
  EXPECT_LE(bar.GetCursor(), 6);
  // The player needs a wait because its seek runs on the worker. It goes on playing from frame 5,
  // so the bound leaves about 25 frames for playback before a poll sees the new position.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Current() < 30; }, 10000)) << Current();

  window_->OnCommand(ID_TIMELINE_PAUSE);
  EXPECT_TRUE(QTest::qWaitFor([&] { return State() == PlayState_Paused; }, 5000));
  window_->OnCommand(ID_TIMELINE_REWIND);
  INT speed = 0;
  // The speed is read straight after the command, so Rewind must have set it before returning;
  // only the play state is given time to change.
  ASSERT_EQ(player_->GetPlaySpeed(&speed), S_OK);
  EXPECT_EQ(speed, PlaySpeed_Backward1_5x);
  EXPECT_TRUE(QTest::qWaitFor([&] { return State() == PlayState_Playing; }, 5000));
  window_->OnCommand(ID_TIMELINE_PAUSE);
  EXPECT_TRUE(QTest::qWaitFor([&] { return State() == PlayState_Paused; }, 5000));
  window_->ClearContent();
}

}  // namespace
