// The render window on a test player with the real player settings: the
// stored startup layout, Ctrl + wheel zoom about the cursor, Ctrl + drag
// pan inside the zoomed picture, channel clicks, the double click, the
// notice of a clip without frames, and mouse input that the player's own
// windows post.

#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>
#include <cmath>

#include "../../support/WindowTestPlayer.h"
#include "JovFilePlayer/preview/window/PreviewLayoutCodes.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MainWindow.h"
#include "support/FakeProduct.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Builds the lParam of a mouse message, x in the low word and y in the high one: (200, 100)
// becomes 0x006400C8. Going through 16 bits first keeps the sign bits of a negative x out of y's
// half.
LPARAM Pack(int x, int y) {
  return static_cast<LPARAM>(static_cast<std::uint16_t>(x) |
                             (static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16));
}

// QRect::right() and bottom() name the last pixel inside, while a RECT ends one past it: a width
// of 640 from 0 has right() 639 and needs 640 here.
RECT RectOf(const QRect& rect) { return RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}; }

// Joins a real window and real settings to a test player and a recording main window. What the
// window does to the player is read from player_; what it posts arrives in messages_ once events
// are processed.
class CPreviewDstWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    platform::ui::SetMainWindow(mainWindow_.Handle());
    window_ = std::make_unique<CPreviewDstWnd>(settings_.Get(), nullptr);
    window_->resize(640, 360);
    window_->show();
  }
  // The window goes first, while the player, the settings and the registered main window it works
  // with still exist.
  void TearDown() override {
    window_.reset();
    platform::ui::SetMainWindow(nullptr);
  }

  // Binding posts messages of its own. They are delivered and then dropped, so that a test counts
  // only what follows.
  void Bind() {
    window_->SetPlayer(player_.Get());
    QCoreApplication::processEvents();
    messages_.clear();
  }
  // Returns all matches since messages_ was last cleared, not since the last call: nothing is
  // removed here.
  std::vector<RecordedMessage> Posted(UINT message) {
    QCoreApplication::processEvents();
    std::vector<RecordedMessage> found;
    for (const RecordedMessage& recorded : messages_)
      if (recorded.message == message) found.push_back(recorded);
    return found;
  }
  // sendEvent returns after the window has handled the event, so zoom and offsets can be checked
  // at once. A delta of 120 is one notch.
  void Wheel(QPoint at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(at, window_->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window_.get(), &wheel);
  }
  void CtrlDrag(QPoint from, QPoint to) {
    QTest::mousePress(window_.get(), Qt::LeftButton, Qt::ControlModifier, from);
    QTest::mouseMove(window_.get(), to);
    // Lets a pan that the window has queued for the move run while the button is still down.
    QCoreApplication::processEvents();
    QTest::mouseRelease(window_.get(), Qt::LeftButton, Qt::ControlModifier, to);
  }
  // Works out the expected preview rectangle from the window's zoom and offsets. The exponent maps
  // to a factor of 100^e / 100: 1.0 is 1x, 1.01 about 1.047x and 1.5 is 10x. Position and size are
  // each cut to whole pixels, and the 640 x 360 client size is fixed here, so it does not hold
  // after a resize.
  RECT ZoomedRect() const {
    const double factor = std::pow(100.0, window_->ZoomExponent()) / 100.0;
    const QPointF offsets = window_->PanOffsets();
    const int x = static_cast<int>(offsets.x());
    const int y = static_cast<int>(offsets.y());
    return RECT{x, y, x + static_cast<int>(640 * factor), y + static_cast<int>(360 * factor)};
  }
  static bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }

  TemporaryFolder data_;
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<WindowTestPlayer> player_ = WindowTestPlayer::Create();
  std::vector<RecordedMessage> messages_;
  MessageRecorder mainWindow_{messages_};
  std::unique_ptr<CPreviewDstWnd> window_;
};

TEST_F(CPreviewDstWndTest, BindingPutsThePreviewHereAndAppliesTheStoredLayout) {
  // In the numbered rows the channel is the code's remainder by 16: 17 gives 1 and 34 gives 2. 18
  // asks for channel 2, which a clip of two tracks lacks, so channel 0 is selected while the
  // stored code still goes to the player unchanged.
  const struct {
    INT stored, tracks;
    INT channel;
  } cases[] = {
      {18, 2, 0},  // a channel the clip lacks: channel 0; the player corrects the code itself
      {17, 2, 1},
      {kEqualSplitLayout, 3, 0},
      {34, 4, 2},
  };
  for (const auto& c : cases) {
    player_ = WindowTestPlayer::Create();
    player_->trackCount = c.tracks;
    ASSERT_EQ(settings_->SetActualStartupPreviewLayoutType(c.stored), S_OK);
    messages_.clear();
    // Not Bind(), which would throw away the layout message this test looks for.
    window_->SetPlayer(player_.Get());
    EXPECT_EQ(player_->parent, platform::ui::HandleOf(window_.get()));
    EXPECT_TRUE(Same(player_->lastPreviewPosition, RECT{0, 0, 640, 360}));
    EXPECT_EQ(player_->layoutsSet, std::vector<INT>{c.stored});
    EXPECT_EQ(player_->selection, std::vector<INT>{c.channel}) << c.stored;
    EXPECT_EQ(player_->audioTrack, c.channel) << "the channel is the main track";
    const std::vector<RecordedMessage> changed = Posted(CPreviewDstWnd::kLayoutChangedMessage);
    ASSERT_EQ(changed.size(), 1U);
    EXPECT_EQ(changed[0].wParam, static_cast<WPARAM>(c.stored));
    EXPECT_EQ(window_->ZoomExponent(), 1.0);
  }
}

TEST_F(CPreviewDstWndTest, CtrlWheelZoomsAboutTheCursorBetweenOneAndTenTimes) {
  Bind();
  Wheel(QPoint(100, 50), 120, Qt::NoModifier);
  EXPECT_EQ(window_->ZoomExponent(), 1.0) << "without Ctrl the wheel does not zoom";

  Wheel(QPoint(100, 50), 120, Qt::ControlModifier);
  // One notch adds 0.01 to the exponent, not to the factor, so each notch enlarges by the same
  // ratio.
  EXPECT_DOUBLE_EQ(std::pow(100.0, window_->ZoomExponent()) / 100.0, std::pow(100.0, 1.01) / 100.0);
  EXPECT_TRUE(Same(player_->lastPreviewPosition, ZoomedRect()));
  EXPECT_EQ(Posted(CPreviewDstWnd::kZoomChangedMessage).size(), 1U);
  // The point under the cursor stays: its share of the picture is kept.
  EXPECT_NEAR((100 - window_->PanOffsets().x()) / (640 * std::pow(100.0, 1.01) / 100.0), 100.0 / 640.0, 1e-6);

  // The whole range of 0.5 takes 50 notches, so 80 run well into the limit. The exact comparison
  // needs the exponent to end on the bound itself, free of summed rounding error.
  for (int notch = 0; notch < 80; ++notch) Wheel(QPoint(600, 300), 120, Qt::ControlModifier);
  EXPECT_EQ(window_->ZoomExponent(), 1.5);
  // Zooming out about another point than zooming in would leave an offset behind if the pan were
  // not limited to the picture.
  for (int notch = 0; notch < 80; ++notch) Wheel(QPoint(20, 20), -120, Qt::ControlModifier);
  EXPECT_EQ(window_->ZoomExponent(), 1.0);
  EXPECT_EQ(window_->PanOffsets(), QPointF(0, 0)) << "at 1x the picture fills the window";
  EXPECT_TRUE(Same(player_->lastPreviewPosition, RECT{0, 0, 640, 360}));
}

TEST_F(CPreviewDstWndTest, CtrlDragPansButNeverShowsOutsideTheZoomedPicture) {
  Bind();
  window_->SetZoom(1.5, std::nullopt);
  // At 10x the picture is 6400 x 3600. With no cursor given it is centred: half the window less
  // half the picture, which is (-2880, -1620).
  EXPECT_EQ(window_->PanOffsets(), QPointF(320 - 3200, 180 - 1800));
  CtrlDrag(QPoint(300, 200), QPoint(400, 250));
  // The pan follows the mouse pixel for pixel, whatever the zoom.
  EXPECT_EQ(window_->PanOffsets(), QPointF(320 - 3200 + 100, 180 - 1800 + 50));
  EXPECT_TRUE(Same(player_->lastPreviewPosition, ZoomedRect()));
  EXPECT_GE(Posted(CPreviewDstWnd::kPreviewMovedMessage).size(), 1U);
  // Each drag moves by (620, 340). From (-2780, -1570) five of them would overshoot to (320, 130),
  // so the offsets must stop at 0.
  CtrlDrag(QPoint(10, 10), QPoint(630, 350));
  CtrlDrag(QPoint(10, 10), QPoint(630, 350));
  CtrlDrag(QPoint(10, 10), QPoint(630, 350));
  CtrlDrag(QPoint(10, 10), QPoint(630, 350));
  CtrlDrag(QPoint(10, 10), QPoint(630, 350));
  EXPECT_EQ(window_->PanOffsets(), QPointF(0, 0));
  for (int drag = 0; drag < 12; ++drag) CtrlDrag(QPoint(630, 350), QPoint(10, 10));
  // The opposite limit: the picture's right and bottom edges meet the window's, at (-5760, -3240).
  EXPECT_EQ(window_->PanOffsets(), QPointF(640 - 6400, 360 - 3600));

  // A plain move without the button pressed first pans nothing.
  const QPointF kept = window_->PanOffsets();
  QTest::mouseMove(window_.get(), QPoint(300, 300));
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->PanOffsets(), kept);
}

TEST_F(CPreviewDstWndTest, MouseInputThePlayersWindowsPostZoomsAndPansAsWell) {
  Bind();
  // A wheel message carries the keys in the low word of wParam and the signed delta in the high
  // word.
  const WPARAM ctrlNotch = MK_CONTROL | (static_cast<WPARAM>(120) << 16);
  window_->OnMessage(WM_MOUSEWHEEL, ctrlNotch, Pack(320, 180));
  EXPECT_DOUBLE_EQ(window_->ZoomExponent(), 1.01);
  // Two notches back from 1.01 would give 0.99; the lower limit holds it at 1.0. The 16-bit cast
  // keeps the negative delta inside its word.
  window_->OnMessage(WM_MOUSEWHEEL, MK_CONTROL | (static_cast<WPARAM>(static_cast<std::uint16_t>(-240)) << 16),
                     Pack(320, 180));
  EXPECT_DOUBLE_EQ(window_->ZoomExponent(), 1.0);

  // At about 2.5x there is room to pan on every side, so the small move below is not cut short by
  // a limit.
  window_->SetZoom(1.2, QPoint(320, 180));
  const QPointF before = window_->PanOffsets();
  window_->OnMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Pack(200, 200));
  // Queued moves are folded: only the newest counts, once.
  window_->OnMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, Pack(210, 205));
  window_->OnMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, Pack(190, 195));
  // The release has to carry out the pending move itself, as the next check runs before any events
  // are processed. From (200, 200) to (190, 195) is (-10, -5).
  window_->OnMessage(WM_LBUTTONUP, MK_CONTROL, Pack(190, 195));
  EXPECT_EQ(window_->PanOffsets(), before + QPointF(-10, -5));
  // Whatever is still queued for the moves now runs and must not pan a second time.
  QCoreApplication::processEvents();
  EXPECT_EQ(window_->PanOffsets(), before + QPointF(-10, -5));
}

TEST_F(CPreviewDstWndTest, AClickPicksTheChannelUnderItAndItsCodeInTheLayoutGroup) {
  // The player's preview rectangle is in screen coordinates, while the track rectangles and clicks
  // below count from the picture's corner.
  const QRect screen(window_->mapToGlobal(QPoint(0, 0)), window_->size());
  // The new code is the layout's group plus the channel: 16 becomes 17. In the first row the click
  // lies in both rectangles, and the small picture on top must win.
  const struct {
    INT layout;
    std::vector<RECT> tracks;
    QPoint click;
    INT channel;
    INT after;
  } cases[] = {
      // Picture-in-picture: channel 0 large, channel 1 small at the lower right.
      {0, {{0, 0, 640, 360}, {480, 270, 640, 360}}, {560, 320}, 1, 1},
      {16, {{0, 0, 480, 360}, {480, 0, 640, 180}}, {560, 100}, 1, 17},
      // The equal split keeps its code.
      {kEqualSplitLayout, {{0, 0, 320, 360}, {320, 0, 640, 360}}, {400, 100}, 1, kEqualSplitLayout},
  };
  for (const auto& c : cases) {
    player_ = WindowTestPlayer::Create();
    player_->previewRect = RectOf(screen);
    player_->trackRects = c.tracks;
    ASSERT_EQ(settings_->SetActualStartupPreviewLayoutType(c.layout), S_OK);
    Bind();
    // Binding has already set the stored layout; dropping it leaves only what the click sets.
    player_->layoutsSet.clear();
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, c.click);
    EXPECT_EQ(player_->selection, std::vector<INT>{c.channel}) << c.layout;
    EXPECT_EQ(player_->audioTrack, c.channel);
    EXPECT_EQ(player_->layoutsSet, std::vector<INT>{c.after}) << c.layout;
    const std::vector<RecordedMessage> changed = Posted(CPreviewDstWnd::kLayoutChangedMessage);
    ASSERT_EQ(changed.size(), 1U);
    EXPECT_EQ(changed[0].wParam, static_cast<WPARAM>(c.after));

    // Clicking the selected channel again changes nothing.
    messages_.clear();
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, c.click);
    EXPECT_EQ(player_->layoutsSet.size(), 1U);
    EXPECT_TRUE(Posted(CPreviewDstWnd::kLayoutChangedMessage).empty());
  }
  // Outside the player's picture nothing is picked.
  player_->previewRect = RECT{screen.left(), screen.top(), screen.left() + 100, screen.top() + 100};
  // The click is inside the window but beyond the 100 x 100 picture, so channel 1 from the last
  // case stays selected.
  QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
  EXPECT_EQ(player_->selection, std::vector<INT>{1});
}

TEST_F(CPreviewDstWndTest, AClipWithoutFramesShowsTheNoticeAndHoldsThePictureAtNothing) {
  // Set before binding, so the window already finds a clip without frames when it takes the
  // player.
  player_->totalFrames = 0;
  Bind();
  EXPECT_FALSE(window_->HasFrames());
  window_->SetZoom(1.3, QPoint(100, 100));
  EXPECT_TRUE(Same(player_->lastPreviewPosition, RECT{0, 0, 0, 0}));
  CtrlDrag(QPoint(300, 200), QPoint(200, 100));
  EXPECT_TRUE(Same(player_->lastPreviewPosition, RECT{0, 0, 0, 0}));
  const QImage picture = window_->grab().toImage();
  // Counts bright pixels along the middle row only; on the black background these can only belong
  // to the notice.
  int lit = 0;
  for (int x = 200; x < 440; ++x) lit += qRed(picture.pixel(x, 180)) > 128 ? 1 : 0;
  EXPECT_GT(lit, 0) << "the notice stands in the middle";
  EXPECT_EQ(picture.pixel(10, 10), qRgb(0, 0, 0));
  SaveScreenshot(*window_);

  window_->SetPlayer(nullptr);
  EXPECT_TRUE(window_->HasFrames()) << "no player: no notice";
  EXPECT_EQ(player_->parent, nullptr) << "the preview left the window";
}

TEST_F(CPreviewDstWndTest, ADoubleClickAsksForFullScreenAndAClickLeavesTheFocusToTheMainWindow) {
  QTest::mouseDClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_TRUE(Posted(CPreviewDstWnd::kToggleFullScreenMessage).empty()) << "only with a player";
  Bind();
  QTest::mouseDClick(window_.get(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
  EXPECT_EQ(Posted(CPreviewDstWnd::kToggleFullScreenMessage).size(), 1U);
  EXPECT_EQ(window_->focusPolicy(), Qt::NoFocus);

  mainWindow_.setFocusPolicy(Qt::StrongFocus);
  mainWindow_.show();
  // A widget reports focus only while its window is the active one, so the main window is
  // activated before the click.
  QApplication::setActiveWindow(&mainWindow_);
  window_->OnMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pack(50, 50));
  EXPECT_TRUE(mainWindow_.hasFocus());
}

TEST_F(CPreviewDstWndTest, AResizeKeepsTheZoomAndRecentresByHalfTheChange) {
  Bind();
  window_->SetZoom(1.2, std::nullopt);
  const QPointF before = window_->PanOffsets();
  window_->resize(740, 400);
  EXPECT_DOUBLE_EQ(window_->ZoomExponent(), 1.2);
  const double factor = std::pow(100.0, 1.2) / 100.0;
  // The picture point at the window's centre stays there. At 1.2 the factor is about 2.512, so
  // half the new picture is about 929 wide and the offset becomes 370 - 929, roughly -559. The +
  // 50 is half of the 100 pixels gained in width, and the + 20 below half of the 40 in height.
  EXPECT_NEAR(window_->PanOffsets().x(), 320 - (320 - before.x()) / 640 * 740 + 50, 1e-3);
  EXPECT_NEAR(window_->PanOffsets().y(), 180 - (180 - before.y()) / 360 * 400 + 20, 1e-3);
  EXPECT_EQ(player_->lastPreviewPosition.right - player_->lastPreviewPosition.left, static_cast<int>(740 * factor));
}

TEST_F(CPreviewDstWndTest, TheWindowHandsThePreviewBackBeforeItGoes) {
  Bind();
  // Without this check the last one would also pass if the preview had never been attached.
  ASSERT_NE(player_->parent, nullptr);
  // Destroys the window early; the reset in TearDown then finds an empty pointer and does nothing.
  window_.reset();
  EXPECT_EQ(player_->parent, nullptr);
}

}  // namespace
