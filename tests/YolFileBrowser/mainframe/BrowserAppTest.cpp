/*
 * Drives the application object's message filter and idle handler against a real main frame, with
 * and without a running player. The player object does nothing itself: setting it on the content
 * window decides whether the hooks installed in SetUp are called, and those hooks record into
 * filtered_ and playerIdles_.
 */
#include <vector>

#include "MainFrameFixture.h"
#include "YolFileBrowser/mainframe/CYolFileBrowserApp.h"
#include "platform/com/ComObject.h"

namespace {

using Level = RecordingLogWriter::Level;

class FakePlayer final : public platform::ComObject<IUnknown> {};

// The application object with a frame and a player that records what it got.
class BrowserApp : public MainFrameFixture {
 protected:
  void SetUp() override {
    MainFrameFixture::SetUp();
    // The answer is queued before Start, so that a box shown during start-up finds one waiting.
    boxes_.Answer(IDOK);
    frame_ = Start(L"VyraBrowser");
    ASSERT_NE(frame_, nullptr);
    app_.SetMainWindow(frame_);
    app_.SetPlayerHooks({[this](MSG* message) {
                           filtered_.push_back(message->message);
                           return playerConsumes_;
                         },
                         [this] { ++playerIdles_; }});
  }
  void TearDown() override {
    // A test that closes the frame itself must set frame_ to null, or it would be closed a second
    // time here.
    if (frame_) Close(frame_);
  }

  BOOL Filter(UINT message) {
    MSG msg{platform::ui::HandleOf(frame_), message, 0, 0, 0, {1, 2}};
    return app_.PreTranslateMessage(&msg);
  }

  // The idle export's loop: passes until the application reports no more work.
  int IdlePasses() {
    // With one working pass, OnIdle(0) returns true and OnIdle(1) false, so passes ends at 1 and
    // the result is 2, the refusing pass included.
    int passes = 0;
    while (app_.OnIdle(passes)) ++passes;
    return passes + 1;
  }

  CMainFrame* frame_ = nullptr;
  CYolFileBrowserApp app_;
  std::vector<UINT> filtered_;
  BOOL playerConsumes_ = FALSE;
  int playerIdles_ = 0;
};

TEST_F(BrowserApp, WithoutAPlayerTheFrameAloneSeesMessagesAndIdleTime) {
  EXPECT_FALSE(Filter(WM_KEYDOWN));
  EXPECT_EQ(IdlePasses(), 2) << "the first pass has work, the second has none";
  EXPECT_TRUE(filtered_.empty());
  EXPECT_EQ(playerIdles_, 0);
}

TEST_F(BrowserApp, ARunningPlayerSeesEachMessageFirstAndRunsInEveryIdlePass) {
  auto player = platform::ComPtr<FakePlayer>(new FakePlayer());
  frame_->ContentWnd()->SetRunningPlayer(player.Get());
  EXPECT_FALSE(Filter(WM_KEYDOWN));
  playerConsumes_ = TRUE;
  EXPECT_TRUE(Filter(WM_KEYUP)) << "what the player consumes the frame never sees";
  EXPECT_EQ(filtered_, (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(IdlePasses(), 2);
  // The hook also runs in the pass that reports no more work, hence two calls for two passes.
  EXPECT_EQ(playerIdles_, 2);

  frame_->ContentWnd()->SetRunningPlayer(nullptr);
  EXPECT_FALSE(Filter(WM_KEYDOWN));
  EXPECT_EQ(filtered_.size(), 2u) << "a player that ended gets nothing more";
}

TEST_F(BrowserApp, AClosedFrameLeavesTheApplicationWithoutAMainWindow) {
  Close(frame_);
  frame_ = nullptr;
  EXPECT_EQ(app_.MainWindow(), nullptr);
  EXPECT_FALSE(Filter(WM_KEYDOWN));
  // The very first OnIdle reports no work, so the loop body never runs and the count is 0 + 1.
  EXPECT_EQ(IdlePasses(), 1);
}

}  // namespace
