// The preview pane over the real timeline player with two tracks that
// ffmpeg made: the player's preview is put into the render window, the
// stored layout is applied (and corrected by the player), a click picks a
// channel, and each layout group is shown for a person to look at.

#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <thread>

#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/preview/window/PreviewLayoutCodes.h"
#include "RovaTimeLineFilePlayer.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

class PreviewOnTheTimelinePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment_.Set("VYRA_AUDIO_OUTPUT", "silent");
    ASSERT_EQ(library_.Load(L"RovaPlayer.dll"), S_OK);
    auto create = library_.Export<decltype(&CreateRovaTimeLineFilePlayer)>("CreateRovaTimeLineFilePlayer");
    ASSERT_TRUE(create);
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    ASSERT_EQ(create(player_.ReleaseAndGetAddressOf(), nullptr), S_OK);
    INT track = 0;
    for (const char* source : {"testsrc2=size=160x90:rate=30", "smptebars=size=160x90:rate=30"}) {
      const std::string clip = folder_.File("track " + std::to_string(track) + ".mp4").string();
      ASSERT_EQ(RunProgram({"ffmpeg",
                            "-nostdin",
                            "-v",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            source,
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=sample_rate=48000",
                            "-frames:v",
                            "30",
                            "-c:v",
                            "mpeg4",
                            "-q:v",
                            "2",
                            "-c:a",
                            "aac",
                            "-shortest",
                            clip})
                    .exitCode,
                0);
      ASSERT_EQ(player_->AddFile(track++, 0, platform::Utf8ToWide(clip).c_str(), nullptr, 0), S_OK);
    }
    ASSERT_EQ(player_->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    ASSERT_EQ(player_->CreatePreview(), S_OK);
  }
  void TearDown() override {
    pane_.reset();
    if (player_) {
      EXPECT_EQ(player_->Close(), S_OK);
    }
  }
  CPreviewWnd& Pane() {
    pane_ = std::make_unique<CPreviewWnd>(settings_.Get(), nullptr, nullptr);
    pane_->resize(672, 360);
    pane_->show();
    return *pane_;
  }
  // Plays from the start for a moment and pauses, so that the preview draws
  // in the layout it has now.
  void Redraw() {
    EXPECT_EQ(player_->SetCurrentFrame(0, 0), S_OK);
    EXPECT_TRUE(SUCCEEDED(player_->Play()));
    QTest::qWait(300);
    // S_FALSE when a slow wait let the play reach the end, where it pauses.
    EXPECT_TRUE(SUCCEEDED(player_->PlayPause(0)));
    QTest::qWait(100);
  }

  ScopedEnvironment environment_;
  platform::Module library_;
  TemporaryFolder folder_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<IRovaTimeLineFilePlayer> player_;
  std::unique_ptr<CPreviewWnd> pane_;
};

TEST_F(PreviewOnTheTimelinePlayerTest, TheStoredLayoutOfAChannelTheClipLacksBecomesChannelZerosGroup) {
  ASSERT_EQ(settings_->SetActualStartupPreviewLayoutType(18), S_OK);
  CPreviewWnd& pane = Pane();
  pane.SetPlayer(player_.Get());
  EXPECT_EQ(player_->GetFirstSelectedTrack(), 0);
  EXPECT_EQ(player_->GetLayout(), 16) << "the player keeps the group";
  QTest::qWait(50);  // the preview window notes its place when it has moved
  RECT rect{};
  ASSERT_EQ(player_->GetPreviewWindowRect(&rect), S_OK);
  const QPoint topLeft = pane.RenderWindow().mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(rect.left, topLeft.x()) << "the preview lies in the render window";
  EXPECT_EQ(rect.right - rect.left, pane.RenderWindow().width());
}

TEST_F(PreviewOnTheTimelinePlayerTest, EachLayoutGroupShowsTheTwoTracks) {
  ASSERT_EQ(settings_->SetActualStartupPreviewLayoutType(0), S_OK);
  CPreviewWnd& pane = Pane();
  pane.SetPlayer(player_.Get());
  const struct {
    UINT command;
    INT layout;
    const char* step;
  } groups[] = {
      {343, kEqualSplitLayout, "equal split"},
      {344, 0, "picture in picture"},
      {345, 16, "main picture"},
      {346, 32, "selected only"},
  };
  for (const auto& group : groups) {
    ASSERT_TRUE(pane.OnCommand(group.command));
    EXPECT_EQ(player_->GetLayout(), group.layout);
    Redraw();
#if !defined(__SANITIZE_THREAD__)
    // For a person to look at; under the thread sanitizer, encoding the
    // pictures costs more than the rest of the test.
    SaveScreenshot(pane, group.step);
#endif
  }
}

TEST_F(PreviewOnTheTimelinePlayerTest, AClickOnTheSmallPictureMakesItsChannelTheLargeOne) {
  ASSERT_EQ(settings_->SetActualStartupPreviewLayoutType(0), S_OK);
  CPreviewWnd& pane = Pane();
  pane.SetPlayer(player_.Get());
  Redraw();
  // Find the second channel's picture by asking the player, as the window does.
  RECT rect{};
  ASSERT_EQ(player_->GetPreviewWindowRect(&rect), S_OK);
  const QPoint origin = pane.RenderWindow().mapFromGlobal(QPoint(rect.left, rect.top));
  std::optional<QPoint> small;
  for (int y = 0; y < rect.bottom - rect.top && !small; y += 4)
    for (int x = 0; x < rect.right - rect.left && !small; x += 4) {
      INT track = -1;
      if (SUCCEEDED(player_->TrackFromPoint(x, y, &track)) && track == 1) small = origin + QPoint(x + 2, y + 2);
    }
  ASSERT_TRUE(small) << "picture-in-picture shows channel 1 small";
  pane.RenderWindow().OnMessage(
      WM_LBUTTONDOWN, 0x0001,
      static_cast<LPARAM>(static_cast<std::uint16_t>(small->x()) | (static_cast<std::uint32_t>(small->y()) << 16)));
  EXPECT_EQ(player_->GetFirstSelectedTrack(), 1);
  EXPECT_EQ(player_->GetLayout(), 1);
}

}  // namespace
