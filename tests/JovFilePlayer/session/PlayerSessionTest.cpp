// A clip played from the browser: the browser's launcher writes the clip's
// content file, loads the player core library and opens its frame
// offscreen; the clip opens, a key press through the browser's loop hooks
// starts it on SDL's dummy sound driver and the frame shown moves on;
// closing the frame ends the session and shows the browser again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <chrono>

#include "PlayerMedia.h"
#include "PlayerTestClips.h"
#include "SettingsFixture.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/player/PlayerLauncher.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageLoop.h"
#include "support/MessageRecorder.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using platform::ComPtr;
using platform::QueryAs;

constexpr GUID kMovieImporter = platform::MakeGuid("11111111-2222-3333-4444-555555555555");

class PlayerSessionTest : public SettingsFixture {
 protected:
  void SetUp() override {
    environment_.Set("VYRA_AUDIO_OUTPUT", std::nullopt);
    environment_.Set("SDL_AUDIODRIVER", "dummy");
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    product_->tempFolder = platform::WideFromPath(data_.Path() / "tmp");
    product_->playerFeatures = {0, 6};
    settings_->Load();
    ASSERT_EQ(CreatePlayerSetting(
                  playerSetting_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                  [] {
                    return MonitorList{MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
                  }),
              S_OK);
    movie_ = MakePlayerMovie(media_, "case 12.mp4", 150);
    ASSERT_FALSE(movie_.empty());
    mainWindow_.show();
    param_->mainWindow = platform::ui::HandleOf(&mainWindow_);
    param_->contentWindow = content_.Handle();
    param_->clip = MakePlayerClip(platform::Utf8ToWide(movie_), kMovieImporter);
    ASSERT_EQ(QueryAs<IYolClosedClipInfoSetter>(param_->clip.Get())
                  ->AddChannelMovie(0, platform::Utf8ToWide(movie_).c_str(), 5),
              S_OK);
    ASSERT_EQ(QueryAs<IYolClipInfoSetter>(param_->clip.Get())->SetTitle(L"Endoscopy 12"), S_OK);
  }

  int ClosedMessages() const {
    int count = 0;
    for (const RecordedMessage& message : messages_) count += message.message == WM_PLAYER_CLOSED ? 1 : 0;
    return count;
  }

  std::shared_ptr<CBrowserSetting> settings_ =
      std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, [] {
        return MonitorList{MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
      });
  ComPtr<IJovPlayerSetting> playerSetting_;
  TemporaryFolder media_;
  std::string movie_;
  ScopedEnvironment environment_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  ScriptedModalRunner runner_{60s};
  QWidget mainWindow_;
  // Declared before the recorder that is built on it, so it is also destroyed after it.
  std::vector<RecordedMessage> messages_;
  MessageRecorder content_{messages_};
  std::shared_ptr<PlayerLaunchParam> param_ = std::make_shared<PlayerLaunchParam>();
};

TEST_F(PlayerSessionTest, AClipFromTheBrowserOpensPlaysOnAKeyAndCloses) {
  ASSERT_EQ(playerSetting_->SetPauseOnFileOpen(1), S_OK);
  PlayerHooks hooks;
  ComPtr<IYolPlayerLauncher> launcher;
  ASSERT_EQ(CreateJovFilePlayerLauncher(launcher.ReleaseAndGetAddressOf(), settings_, log_.Get(), product_.Get(),
                                        playerSetting_.Get(), L"JovFilePlayer.dll",
                                        [&](PlayerHooks given) { hooks = std::move(given); }),
            S_OK);
  ASSERT_EQ(launcher->StartPlayer(param_), S_OK);
  launcher.Reset();
  ASSERT_TRUE(hooks.filter);
  ASSERT_TRUE(hooks.idle);
  // The browser's loop: every key and the idle time go to the player first.
  platform::ui::MessageLoop loop([&](MSG* message) { return hooks.filter(message); }, [&] { hooks.idle(); });
  EXPECT_TRUE(mainWindow_.isHidden());

  QWidget* frame = platform::ui::WidgetOf(platform::ui::MainWindow());
  ASSERT_NE(frame, nullptr);
  // The frame opens its command line from the loop.
  // The timeline's time-code panel: "CUR hh:mm:ss TOTAL hh:mm:ss".
  QWidget* shown = frame->findChild<QWidget*>(QStringLiteral("CTimeLineWnd"));
  ASSERT_NE(shown, nullptr);
  const auto seconds = [&](int field) {
    const QStringList parts = shown->accessibleDescription().section(QLatin1Char(' '), field, field).split(u':');
    return parts.size() < 3 ? -1 : parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
  };
  const auto secondsShown = [&] { return seconds(1); };
  const auto totalSeconds = [&] { return seconds(3); };
  EXPECT_TRUE(QTest::qWaitFor([&] { return totalSeconds() > 0; }, kWaitCapMs));
  ASSERT_EQ(totalSeconds(), 5) << shown->accessibleDescription().toStdString();
  EXPECT_EQ(frame->windowTitle(), QStringLiteral("Endoscopy 12 - Test Product"));
  // Paused on open: nothing moves until the user asks.
  QTest::qWait(300);
  EXPECT_EQ(secondsShown(), 0);

  QWidget* preview = frame->findChild<QWidget*>(QStringLiteral("CPreviewWnd"));
  ASSERT_NE(preview, nullptr);
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  preview->setFocus();
  QTest::keyClick(preview, Qt::Key_Space);
  for (const auto deadline = std::chrono::steady_clock::now() + 30s;
       secondsShown() < 1 && std::chrono::steady_clock::now() < deadline;)
    QTest::qWait(10);
  EXPECT_GE(secondsShown(), 1);
  SaveScreenshot(*frame, "playing");

  frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(mainWindow_.isHidden());
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ClosedMessages(), 1);
  EXPECT_FALSE(platform::ui::IsWindow(platform::ui::MainWindow()));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"CMainFrame::OnDestroy()"), 1);
}

}  // namespace
