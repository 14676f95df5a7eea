// The frame's layout, full screen, mask presets, still image overlays and
// the growing-file refresh, offscreen over the real timeline player and
// movies made by ffmpeg, one of them still being written while it plays.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <thread>

#include "ContentFiles.h"
#include "JovFilePlayer/content/inouttab/CTabInOut.h"
#include "JovFilePlayer/content/window/CContentWnd.h"
#include "JovFilePlayer/dialogs/overlay/CDlgStillImageOverlay.h"
#include "JovFilePlayer/frame/fullscreen/CFullScreenWnd.h"
#include "JovFilePlayer/frame/mainframe/CMainFrame.h"
#include "JovFilePlayer/frame/mainframe/FrameSplitterLayout.h"
#include "JovFilePlayer/frame/mainframe/MainFrameMessages.h"
#include "JovFilePlayer/preview/window/CPreviewDstWnd.h"
#include "JovFilePlayer/preview/window/CPreviewWnd.h"
#include "JovFilePlayer/services/marks/CCommandInOutManager.h"
#include "JovFilePlayer/services/marks/CInOutManager.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/services/maskpreset/CMaskPresetManager.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"
#include "PlayerMedia.h"
#include "RovaReaderControls.h"
#include "RovaVideoFrame.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/ui/MessageBridge.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/ScriptedModalRunner.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using platform::ComPtr;
using Level = RecordingLogWriter::Level;

constexpr INT kFeatureRecordingCheck = 3;

// The context is the fixture's quits_ counter, handed over in Open. Counting calls lets the Alt+F4
// test tell no quit (0) from exactly one (1).
DWORD OnQuit(void* context) {
  ++*static_cast<int*>(context);
  return 0;
}

// A 160 x 120 moving picture, so that masks fit inside it.
std::string MakeLargeMovie(const TemporaryFolder& folder, const std::string& name) {
  // An empty string stands for a failed ffmpeg run, and SetUp asserts against it. 60 frames at 30
  // a second last two seconds, which the content tests rely on when they start the second movie at
  // 10:00:02.
  const std::string path = folder.File(name).string();
  const ProgramResult result =
      RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30",
                  "-frames:v", "60", "-c:v", "mpeg4", "-q:v", "3", path});
  return result.exitCode == 0 ? path : std::string();
}

// A null player or a failed lookup gives a null pointer, so callers query it for a control and
// check the result. The failed lookup is also recorded as a test failure.
ComPtr<IRovaFileReader> ReaderOf(IRovaTimeLineFilePlayer* player, INT track = 0, INT file = 0) {
  ComPtr<IRovaFileReader> reader;
  if (player) {
    EXPECT_EQ(player->GetFileInfo(track, file, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  }
  return reader;
}

// Copies the masks out of the first file's reader on track 0, so the result does not depend on the
// reader afterwards. Without a mask control the list is empty, and a check for a number of masks
// fails instead of crashing.
std::vector<MASK_INFO> MasksOf(IRovaTimeLineFilePlayer* player) {
  std::vector<MASK_INFO> masks;
  const auto control = platform::QueryAs<IRovaFileReaderMaskControl>(ReaderOf(player).Get());
  if (!control) return masks;
  for (INT i = 0; i < control->GetMaskCount(); ++i) {
    const MASK_INFO* mask = nullptr;
    if (SUCCEEDED(control->GetMask(i, &mask)) && mask) masks.push_back(*mask);
  }
  return masks;
}

// The splitter's sizes leave out its handle, so "total minus 300" is the first pane's width
// however wide the handle is drawn.
int Total(const QSplitter* splitter) {
  int total = 0;
  for (const int size : splitter->sizes()) total += size;
  return total;
}

// Returns the whole set of mode bits, so callers test or clear one with a bit mask. A null player
// gives 0, with no bit set.
INT ModeOf(IRovaTimeLineFilePlayer* player) {
  INT mode = 0;
  if (player) {
    EXPECT_EQ(player->GetMode(&mode), S_OK);
  }
  return mode;
}

INT TotalFrames(IRovaTimeLineFilePlayer* player) {
  INT total = 0;
  if (player) {
    EXPECT_EQ(player->GetTotalFrameCount(&total), S_OK);
  }
  return total;
}

// Whether every pixel of the rectangle in the track's picture at frame is black.
bool BlackInside(IRovaTimeLineFilePlayer* player, INT frame, QRect rect) {
  // A picture that cannot be fetched, or has no system memory buffer, answers false, so a failed
  // fetch cannot pass as a blacked-out mask.
  ComPtr<IRovaVideoFrame> picture;
  if (FAILED(player->GetTrackFrame(0, frame, VideoFourCC_BGR4, picture.ReleaseAndGetAddressOf())) || !picture)
    return false;
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(picture.Get());
  const BYTE* pixels = memory ? memory->GetBufferPointer() : nullptr;
  if (!pixels) return false;
  // The row length comes from the buffer size over the 120 rows of the test movie, so this helper
  // fits pictures of that height only. An unpadded row of 160 pixels at 4 bytes is 640 bytes, and
  // 76800 / 120 gives that back.
  const INT stride = memory->GetBufferSize() / 120;
  // QRect's bottom and right are the last row and column inside it, hence the <= bounds: QRect(10,
  // 20, 100, 50) covers x 10 to 109 and y 20 to 69. The fourth byte of a pixel is not looked at,
  // and colour values up to 24 still count as black.
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x)
      for (int c = 0; c < 3; ++c)
        if (pixels[y * stride + x * 4 + c] > 24) return false;
  return true;
}

// One 160 x 120 movie is shared by the whole suite because encoding it is slow next to a test,
// while settings, product, log and data folder are new for each test. A test calls Open to make
// the frame, drives it with Send or direct calls, and reads the outcome from the frame, its
// player, the settings or the log.
class MainFrameLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    media_ = new TemporaryFolder;
    large_ = MakeLargeMovie(*media_, "large.mp4");
  }
  static void TearDownTestSuite() {
    delete media_;
    media_ = nullptr;
  }

  // A fatal assertion here makes gtest skip the test body, so the tests can use large_ and
  // settings_ without checking them again. The product's features and folders are filled in before
  // the settings object receives the product.
  void SetUp() override {
    ASSERT_FALSE(large_.empty());
    environment_.Set("VYRA_AUDIO_OUTPUT", "silent");
    services_->messageBoxes = &boxes_;
    services_->modal = &runner_;
    // A scale of 1 makes the pixel numbers in the tests, such as the 300 wide content column, hold
    // on whatever screen runs them.
    services_->dpiOverride = platform::ui::DpiScale{1.0F, 1.0F};
    product_->playerFeatures = {0, 6, kFeatureRecordingCheck};
    product_->tempFolder = platform::WideFromPath(data_.Path() / "temp");
    product_->stillImageFolder = platform::WideFromPath(data_.Path() / "still");
    product_->thumbnailFolder = platform::WideFromPath(data_.Path() / "thumbnails");
    ASSERT_EQ(CreatePlayerSetting(
                  settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                  [] {
                    // One fixed monitor of 1920 x 1080 with a 40 pixel strip outside its work area
                    // stands in for the machine's own, so results do not vary with the screens
                    // attached.
                    return MonitorList{MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, MONITORINFOF_PRIMARY}};
                  }),
              S_OK);
    ASSERT_EQ(settings_->SetPauseOnFileOpen(1), S_OK);
  }

  // The frame goes before the fixture's members that it was given are destroyed. If it has already
  // deleted itself, as after Alt+F4, the QPointer holds null and the delete does nothing.
  void TearDown() override { delete frame_.data(); }

  // Events posted by creating and showing the frame are delivered before the files are opened, and
  // those posted by the opening before the frame is returned. Without paths the frame stays empty.
  // Failures are recorded but do not stop the test, so a test that needs the player asserts it
  // itself.
  CMainFrame* Open(std::vector<std::wstring> paths = {}) {
    frame_ = new CMainFrame(product_.Get(), log_.Get(), settings_.Get(), &OnQuit, &quits_, L"", nullptr);
    EXPECT_TRUE(frame_->Create());
    frame_->show();
    QCoreApplication::sendPostedEvents();
    if (!paths.empty()) {
      EXPECT_EQ(frame_->OpenFileList(std::move(paths), L""), S_OK);
    }
    QCoreApplication::sendPostedEvents();
    return frame_;
  }

  // The message is handled synchronously, and whatever its handler posted is delivered before this
  // returns, so a test can check the outcome on its next line. The handler's result is dropped;
  // tests that need it call SendMessage themselves.
  static void Send(CMainFrame* frame, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    platform::ui::SendMessage(platform::ui::HandleOf(frame), message, wParam, lParam);
    QCoreApplication::sendPostedEvents();
  }

  static TemporaryFolder* media_;
  static std::string large_;
  // Declared ahead of product_, whose initializer reads this folder's path; members are
  // initialized in the order of their declaration.
  TemporaryFolder data_;
  ScopedEnvironment environment_;
  ScopedServices services_;
  ScriptedMessageBoxes boxes_;
  ScriptedModalRunner runner_{60s};
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(data_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
  int quits_ = 0;
  // A QPointer turns null when the frame is deleted, which is how a test sees that the window has
  // gone and what keeps TearDown from deleting it twice.
  QPointer<CMainFrame> frame_;
};

TemporaryFolder* MainFrameLayoutTest::media_ = nullptr;
std::string MainFrameLayoutTest::large_;

// Takes one frame through its layouts in order, each step starting from the sizes and settings the
// one before left behind, so the steps cannot be moved about freely.
TEST_F(MainFrameLayoutTest, TheSplittersKeepTheirLeastPanesAndTheContentColumnHidesAndComesBack) {
  ASSERT_EQ(settings_->SetContentWindowShow(TRUE), S_OK);
  ASSERT_EQ(settings_->SetContentWindowWidth(300), S_OK);
  CMainFrame* frame = Open();
  const int timeline = frame->TimeLineWnd()->GetPreferredHeight();
  EXPECT_EQ(frame->minimumSize(), MinimumFrameSize(1.0F, 1.0F, timeline));

  frame->resize(1000, 700);
  Send(frame, WM_RECALC_LAYOUT);
  // Pane 0 is the preview and pane 1 the content column. The column gets its stored 300 pixels
  // exactly and the preview takes the rest of the 1000 pixel wide frame.
  EXPECT_EQ(frame->InnerSplitter()->sizes().value(0), Total(frame->InnerSplitter()) - 300);
  EXPECT_EQ(frame->OuterSplitter()->sizes().value(1), timeline);
  EXPECT_TRUE(frame->RecordingInformationChecked());

  // The frame at its least height still leaves the top row its 100 pixels.
  frame->resize(1000, 1);
  Send(frame, WM_RECALC_LAYOUT);
  EXPECT_GE(frame->OuterSplitter()->sizes().value(0), kLeastPaneSize);
  EXPECT_EQ(frame->OuterSplitter()->sizes().value(1), timeline);
  frame->resize(1000, 700);
  Send(frame, WM_RECALC_LAYOUT);

  // A drag of the content column under 5 pixels (the splitter collapses
  // it) hides it and clears the mark.
  frame->InnerSplitter()->setSizes({Total(frame->InnerSplitter()), 0});
  // QSplitter::setSizes does not emit splitterMoved, so the message that follows a real drag is
  // sent by hand.
  Send(frame, WM_CONTENT_SPLITTER_MOVED);
  EXPECT_EQ(settings_->GetContentWindowShow(), FALSE);
  // The stored width is now 0, so the column cannot return at its old 300 pixels. That is why the
  // next step expects the default width.
  EXPECT_EQ(settings_->GetContentWindowWidth(), 0);
  EXPECT_FALSE(frame->RecordingInformationChecked());
  EXPECT_FALSE(frame->ContentWnd()->isVisible());
  SaveScreenshot(*frame, "content-hidden");

  // Recording information brings it back at its default width.
  frame->OnRecordingInformation();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(frame->RecordingInformationChecked());
  EXPECT_TRUE(frame->ContentWnd()->isVisible());
  EXPECT_EQ(frame->InnerSplitter()->sizes().value(0), Total(frame->InnerSplitter()) - kDefaultContentWidth);

  // The displays sit 8 and 4 pixels inside the render window's top corners.
  Send(frame, WM_PLACE_SPEED_OSD, 1);
  Send(frame, WM_PLACE_REC_OSD, 1);
  const QWidget& render = frame->PreviewWnd()->RenderWindow();
  EXPECT_EQ(frame->SpeedOsdWnd()->pos(), render.mapToGlobal(QPoint(8, 4)));
  // QRect::right() is the last column inside the rectangle, so adding 1 gives its outer edge,
  // which must lie 8 pixels left of the render window's right edge. The speed display is checked
  // by its top left corner instead and needs no such correction.
  EXPECT_EQ(frame->RecOsdWnd()->geometry().right() + 1, render.mapToGlobal(QPoint(render.width() - 8, 0)).x());
  EXPECT_EQ(frame->RecOsdWnd()->pos().y(), render.mapToGlobal(QPoint(0, 4)).y());
  EXPECT_EQ(frame->RecOsdWnd()->ShownValue(), 1);
  // Outside full screen the displays are ordinary windows; the full screen test checks that the
  // topmost flag comes and goes with that mode.
  EXPECT_FALSE(frame->SpeedOsdWnd()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // A stored width 0 with the column on clears both the mark and the switch.
  ASSERT_EQ(settings_->SetContentWindowShow(TRUE), S_OK);
  ASSERT_EQ(settings_->SetContentWindowWidth(0), S_OK);
  // No layout message is sent between storing the width and this query, and the stored switch is
  // read only after it. Keep that order, as both must agree without a new layout.
  EXPECT_FALSE(frame->RecordingInformationChecked());
  EXPECT_EQ(settings_->GetContentWindowShow(), FALSE);
}

TEST_F(MainFrameLayoutTest, AtItsFirstSizeEveryTabOfTheContentColumnShowsItsControlsWhole) {
  CMainFrame* frame = Open({platform::Utf8ToWide(large_)});
  // The check below means something only at the first size, so a different starting size ends the
  // test here instead of passing on a roomier window.
  ASSERT_EQ(frame->size(), QSize(800, 600));
  CContentWnd* content = frame->ContentWnd();
  ASSERT_TRUE(content->isVisible());
  for (int index = 0; index < content->count(); ++index) {
    SCOPED_TRACE(content->tabText(index).toStdString());
    content->setCurrentIndex(index);
    // The newly chosen tab has to be laid out before its controls are measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(CutControls(*frame), std::vector<std::string>{});
    SaveScreenshot(*frame, std::to_string(index));
  }
}

TEST_F(MainFrameLayoutTest, FullScreenTakesTheRenderAndTimelineWindowsAndGivesThemBackAndAltF4OnlyLeavesIt) {
  CMainFrame* frame = Open({platform::Utf8ToWide(large_)});
  // The pointer is taken before full screen and compared afterwards, which shows that the same
  // render window is moved between parents and not replaced by a new one.
  QWidget* render = &frame->PreviewWnd()->RenderWindow();
  Send(frame, WM_TOGGLE_FULL_SCREEN);
  ASSERT_NE(frame->FullScreenWnd(), nullptr);
  EXPECT_EQ(render->parentWidget(), frame->FullScreenWnd());
  EXPECT_TRUE(frame->TimeLineWnd()->isWindow());
  EXPECT_TRUE(frame->RecOsdWnd()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  SaveScreenshot(*frame->FullScreenWnd(), "full-screen");

  // Alt+F4 in the timeline only leaves full screen.
  Send(frame, WM_POPUP_ALT_F4_PUSHED);
  EXPECT_EQ(frame->FullScreenWnd(), nullptr);
  EXPECT_EQ(render->parentWidget(), frame->PreviewWnd());
  // The timeline has to return as the second widget of the outer splitter, below the preview row;
  // any other index would turn the layout upside down.
  EXPECT_EQ(frame->OuterSplitter()->widget(1), frame->TimeLineWnd());
  EXPECT_FALSE(frame->TimeLineWnd()->isWindow());
  EXPECT_EQ(frame->TimeLineWnd()->windowHandle(), nullptr) << "the timeline draws into the frame's window again";
  EXPECT_FALSE(frame->RecOsdWnd()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // A close that was only queued gets its chance to run here, so the next two checks prove that
  // the frame stays open and not merely that it has not closed yet.
  QCoreApplication::processEvents();
  ASSERT_TRUE(frame_);
  EXPECT_EQ(quits_, 0);

  // Outside full screen it closes the player.
  Send(frame, WM_POPUP_ALT_F4_PUSHED);
  QCoreApplication::processEvents();
  // No event loop runs in this test, and outside one processEvents does not carry out deleteLater.
  // Deferred deletes are therefore asked for by their type before frame_ is expected to be null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(frame_);
  EXPECT_EQ(quits_, 1);
}

// The preview's menu item and the full-screen window's menu item reach the
// frame as commands, as a menu's would.
TEST_F(MainFrameLayoutTest, TheFullScreenCommandsThePanesSendEnterAndLeaveFullScreen) {
  CMainFrame* frame = Open({platform::Utf8ToWide(large_)});
  // Both commands go to the frame itself, although the identifiers belong to the pane classes.
  // Entering must work first, since leaving is tested from the full-screen state it sets up.
  Send(frame, WM_COMMAND, CPreviewWnd::kFullScreenCommand);
  ASSERT_NE(frame->FullScreenWnd(), nullptr);
  EXPECT_EQ(frame->PreviewWnd()->RenderWindow().parentWidget(), frame->FullScreenWnd());
  Send(frame, WM_COMMAND, CFullScreenWnd::kExitFullScreenCommand);
  EXPECT_EQ(frame->FullScreenWnd(), nullptr);
  EXPECT_EQ(frame->PreviewWnd()->RenderWindow().parentWidget(), frame->PreviewWnd());
}

TEST_F(MainFrameLayoutTest, FullScreenIsNotToggledWhileTheMaskDialogIsShown) {
  CMainFrame* frame = Open({platform::Utf8ToWide(large_)});
  // The starting values are the failing ones: if the dialog never ran, held would stay false and
  // entered true, and both checks after it would fail.
  bool held = false;
  bool entered = true;
  // The callback runs while the dialog is open, which is the only time HeldDialog can be compared
  // with it. It ends by rejecting the dialog so that OnMaskPresetSettings returns.
  ScriptedModalRunner toggling(60s, [&](QDialog& dialog) {
    held = frame->HeldDialog() == &dialog;
    Send(frame, WM_TOGGLE_FULL_SCREEN);
    entered = frame->FullScreenWnd() != nullptr;
    dialog.reject();
  });
  services_->modal = &toggling;
  frame->OnMaskPresetSettings();
  EXPECT_TRUE(held);
  EXPECT_FALSE(entered);
  EXPECT_EQ(frame->HeldDialog(), nullptr);
  // The same message works once the dialog has closed, so the refusal above came from the dialog
  // and not from a frame unable to enter full screen.
  Send(frame, WM_TOGGLE_FULL_SCREEN);
  EXPECT_NE(frame->FullScreenWnd(), nullptr);
}

TEST_F(MainFrameLayoutTest, AMaskPresetReachesEveryReaderAsCheckedRectanglesAndNoneOnlyClearsTheDecodeFlag) {
  CMainFrame* frame = Open({platform::Utf8ToWide(large_)});
  IRovaTimeLineFilePlayer* player = frame->TimelinePlayer();
  ASSERT_TRUE(player);
  auto preset = std::make_shared<MASK_PREST>();
  preset->name = L"Face";
  // RECT holds left, top, right, bottom. The first is plain: 10, 20 and 100 x 50. The second has
  // its corners swapped and becomes 140, 90 and 10 x 10. The third is cut at the picture's edge to
  // 0, 0 and 5 x 8. The fourth starts at 200, right of the 160 pixel picture, and the fifth has no
  // width, so three masks remain.
  preset->masks[0] = {RECT{10, 20, 110, 70}, RECT{150, 100, 140, 90}, RECT{-20, -10, 5, 8}, RECT{200, 10, 300, 50},
                      RECT{30, 30, 30, 60}};
  frame->MaskPresets()->Presets() = {preset};

  frame->ApplyMaskPreset(0);
  const std::vector<MASK_INFO> masks = MasksOf(player);
  ASSERT_EQ(masks.size(), 3u);  // the outside and the empty rectangles are skipped
  // The span from 0 to the largest 32-bit INT makes a mask hold for the whole file, however long
  // it is or grows.
  EXPECT_EQ(
      (std::array{masks[0].startFrame, masks[0].endFrame, masks[0].x, masks[0].y, masks[0].width, masks[0].height}),
      (std::array{0, 2147483647, 10, 20, 100, 50}));
  EXPECT_EQ((std::array{masks[1].x, masks[1].y, masks[1].width, masks[1].height}), (std::array{140, 90, 10, 10}));
  EXPECT_EQ((std::array{masks[2].x, masks[2].y, masks[2].width, masks[2].height}), (std::array{0, 0, 5, 8}));
  EXPECT_TRUE(ModeOf(player) & PlayerMode_DecodeFlag);
  // The masks in the reader and the decode flag are only settings; this decodes frame 5 and looks
  // at the picture to see that they take effect.
  EXPECT_TRUE(BlackInside(player, 5, QRect(10, 20, 100, 50)));

  // An index beyond the list changes only the index.
  frame->ApplyMaskPreset(0);
  // The flag is cleared by hand, so that if index 3 applied anything the flag would be seen to
  // come back.
  player->SetMode(ModeOf(player) & ~PlayerMode_DecodeFlag);
  frame->ApplyMaskPreset(3);
  EXPECT_EQ(frame->MaskPresets()->GetSelectedIndex(), 3);
  EXPECT_FALSE(ModeOf(player) & PlayerMode_DecodeFlag);
  EXPECT_EQ(MasksOf(player).size(), 3u);

  // "None" leaves the masks but no longer paints them.
  frame->ApplyMaskPreset(0);
  frame->ApplyMaskPreset(-1);
  EXPECT_EQ(frame->MaskPresets()->GetSelectedIndex(), -1);
  EXPECT_FALSE(ModeOf(player) & PlayerMode_DecodeFlag);
  EXPECT_EQ(MasksOf(player).size(), 3u);
  EXPECT_FALSE(BlackInside(player, 5, QRect(10, 20, 100, 50)));
}

// No range has been added, so frame 10 lies in none. The handler must answer E_FAIL and log one
// line before it gets as far as a dialog.
TEST_F(MainFrameLayoutTest, AFrameOutsideEveryInOutRangeShowsNoOverlayDialog) {
  CMainFrame* frame = Open({platform::Utf8ToWide(large_)});
  bool shown = false;
  // This runner is here to notice a dialog that should not appear. It rejects one all the same, so
  // that a failure shows up as a failed check and not as a wait for input.
  ScriptedModalRunner watching(60s, [&](QDialog& dialog) {
    shown = true;
    dialog.reject();
  });
  services_->modal = &watching;
  EXPECT_EQ(platform::ui::SendMessage(platform::ui::HandleOf(frame), WM_SET_IMAGE_OVERLAY, 0, 10), E_FAIL);
  EXPECT_FALSE(shown);
  EXPECT_EQ(log_->Count(Level::Info, L"CMainFrame::OnSetImageOverlay"), 1);
}

// The value-initialized struct supplies the terminating zero, since the copy writes the path's
// characters alone. The path has to be shorter than the filePath array.
RovaImageOverlayParam OverlayOf(const std::string& path) {
  RovaImageOverlayParam param{};
  const std::wstring wide = platform::Utf8ToWide(path);
  std::copy(wide.begin(), wide.end(), param.filePath);
  param.fit = 1;
  param.enable = 1;
  return param;
}

// The spans are in the reader's own frames, counted from the start of its file and not of the
// timeline, and come in the order in which the reader holds them.
std::vector<std::pair<INT, INT>> OverlaySpans(IRovaTimeLineFilePlayer* player, INT file) {
  std::vector<std::pair<INT, INT>> spans;
  const auto control = platform::QueryAs<IRovaFileReaderImageOverlayControl>(ReaderOf(player, 0, file).Get());
  if (!control) return spans;
  for (INT i = 0; i < control->GetOverlayCount(); ++i) {
    INT start = 0, end = 0;
    if (SUCCEEDED(control->GetOverlay(i, &start, &end, nullptr, nullptr))) spans.emplace_back(start, end);
  }
  return spans;
}

TEST_F(MainFrameLayoutTest, InOutStillImagesReachTheReadersOfTheFilesTheyCoverAndTheDialogsChangeIsUndoable) {
  constexpr INT kFeatureStillImageOverlay = 16;
  // The feature is added before Open creates the frame with this product.
  product_->playerFeatures.insert(kFeatureStillImageOverlay);
  const std::string first = data_.File("first.png").string();
  const std::string second = data_.File("second.png").string();
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  ASSERT_TRUE(image.save(QString::fromStdString(first)));
  ASSERT_TRUE(image.save(QString::fromStdString(second)));

  // One channel of two 60-frame movies: files 0 to 60 and 60 to 120.
  ContentSpec spec;
  spec.name = L"Case 9";
  spec.start = LocalTime(2024, 5, 6, 10, 0, 0);
  spec.channels.resize(1);
  spec.channels[0].name = L"Endoscope";
  MovieSpec a;
  a.items.push_back(ItemSpec{platform::Utf8ToWide(large_), LocalTime(2024, 5, 6, 10, 0, 0), {}, 1});
  // A file of its own, so that the two files have readers of their own.
  const std::string copy = data_.File("large-2.mp4").string();
  std::filesystem::copy_file(large_, copy);
  MovieSpec b;
  b.id = 2;
  b.items.push_back(ItemSpec{platform::Utf8ToWide(copy), LocalTime(2024, 5, 6, 10, 0, 2), {}, 1});
  spec.channels[0].movies = {a, b};
  const std::wstring content = platform::WideFromPath(data_.Path() / "two.hdx");
  ASSERT_EQ(WriteContentFile(spec, content), S_OK);
  CMainFrame* frame = Open({content});
  // What follows checks the layout that the expected spans are worked out from: two files, the
  // second covering frames 60 to 120.
  IRovaTimeLineFilePlayer* player = frame->TimelinePlayer();
  ASSERT_TRUE(player);
  INT files = 0, start = 0, end = 0;
  ASSERT_EQ(player->GetFileCount(0, &files), S_OK);
  ASSERT_EQ(files, 2);
  ASSERT_EQ(player->GetFileInfo(0, 1, &start, &end, nullptr, nullptr), S_OK);
  ASSERT_EQ(std::pair(start, end), std::pair(60, 120));

  CInOutManager& inOut = *frame->InOutManager();
  // Timeline frames 30 to 90 cross the boundary at 60. The first file gets 30 to 60, the second 60
  // to 90 less its start of 60, that is 0 to 30. The next range, 60 to 70, becomes 0 to 10 in the
  // second file, and the last one carries no overlay.
  auto covering = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
  covering->in = 30;
  covering->out = 90;
  covering->overlay = std::make_shared<RovaImageOverlayParam>(OverlayOf(first));
  auto fromSecond = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
  fromSecond->in = 60;
  fromSecond->out = 70;
  fromSecond->overlay = std::make_shared<RovaImageOverlayParam>(OverlayOf(first));
  auto plain = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
  plain->in = 100;
  plain->out = 110;
  ASSERT_EQ(inOut.AddInOut(0, covering), S_OK);
  ASSERT_EQ(inOut.AddInOut(0, fromSecond), S_OK);
  ASSERT_EQ(inOut.AddInOut(0, plain), S_OK);
  Send(frame, WM_INOUT_CHANGED);
  // A range starting at the first file's end adds nothing to it; a range
  // without a still adds nothing at all.
  EXPECT_EQ(OverlaySpans(player, 0), (std::vector<std::pair<INT, INT>>{{30, 60}}));
  EXPECT_EQ(OverlaySpans(player, 1), (std::vector<std::pair<INT, INT>>{{0, 30}, {0, 10}}));

  // Files dragged onto the frame are refused while the dialog is open.
  const auto dragTaken = [&] {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(second))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &enter);
    return enter.isAccepted();
  };
  // Starts as true so that the later check fails if the overlay dialog was never shown.
  bool takenWhileOpen = true;
  ScriptedModalRunner choosing(60s, [&](QDialog& dialog) {
    if (auto* overlay = dynamic_cast<CDlgStillImageOverlay*>(&dialog)) {
      takenWhileOpen = dragTaken();
      overlay->PathEdit().setText(QString::fromStdString(second));
      dialog.accept();
    } else {
      dialog.reject();
    }
  });
  services_->modal = &choosing;
  // Frame 40 lies only in the 30 to 90 range, so the dialog edits entry 0. SendMessage is called
  // directly because the result is checked.
  EXPECT_EQ(platform::ui::SendMessage(platform::ui::HandleOf(frame), WM_SET_IMAGE_OVERLAY, 0, 40), S_OK);
  QCoreApplication::sendPostedEvents();
  IN_OUT_W_IMAGE_INFO_PTR edited;
  ASSERT_EQ(inOut.GetInOut(0, 0, edited), S_OK);
  ASSERT_TRUE(edited->overlay);
  EXPECT_EQ(std::wstring(edited->overlay->filePath), platform::Utf8ToWide(second));
  EXPECT_EQ(frame->HeldDialog(), nullptr);
  EXPECT_FALSE(takenWhileOpen);
  EXPECT_TRUE(dragTaken());

  // One undo has to bring back the first picture, so the dialog's change is a single command. The
  // entry is fetched again, because the undo may have put another object in its place.
  ASSERT_EQ(inOut.commandManager->Undo(), S_OK);
  ASSERT_EQ(inOut.GetInOut(0, 0, edited), S_OK);
  ASSERT_TRUE(edited->overlay);
  EXPECT_EQ(std::wstring(edited->overlay->filePath), platform::Utf8ToWide(first));
}

TEST_F(MainFrameLayoutTest, AMovieNamedTwiceOnAChannelKeepsTheStillsOfBothPlaces) {
  constexpr INT kFeatureStillImageOverlay = 16;
  product_->playerFeatures.insert(kFeatureStillImageOverlay);
  const std::string still = data_.File("still.png").string();
  QImage image(32, 24, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  ASSERT_TRUE(image.save(QString::fromStdString(still)));

  // One 60-frame movie twice: files 0 to 60 and 60 to 120, one reader.
  ContentSpec spec;
  spec.name = L"Case 10";
  spec.start = LocalTime(2024, 5, 6, 10, 0, 0);
  spec.channels.resize(1);
  MovieSpec a;
  a.items.push_back(ItemSpec{platform::Utf8ToWide(large_), LocalTime(2024, 5, 6, 10, 0, 0), {}, 1});
  MovieSpec b;
  b.id = 2;
  b.items.push_back(ItemSpec{platform::Utf8ToWide(large_), LocalTime(2024, 5, 6, 10, 0, 2), {}, 1});
  spec.channels[0].movies = {a, b};
  const std::wstring content = platform::WideFromPath(data_.Path() / "twice.hdx");
  ASSERT_EQ(WriteContentFile(spec, content), S_OK);
  CMainFrame* frame = Open({content});
  IRovaTimeLineFilePlayer* player = frame->TimelinePlayer();
  ASSERT_TRUE(player);
  INT files = 0;
  ASSERT_EQ(player->GetFileCount(0, &files), S_OK);
  ASSERT_EQ(files, 2);
  // This is the case under test: both files share one reader, so the stills of both places end up
  // in a single list. A rebuild that emptied the reader once per file would lose the stills of the
  // first place.
  ASSERT_EQ(ReaderOf(player, 0, 0).Get(), ReaderOf(player, 0, 1).Get());

  CInOutManager& inOut = *frame->InOutManager();
  auto onFirst = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
  onFirst->in = 10;
  onFirst->out = 20;
  onFirst->overlay = std::make_shared<RovaImageOverlayParam>(OverlayOf(still));
  auto onSecond = std::make_shared<_IN_OUT_W_IMAGE_INFO>();
  onSecond->in = 100;
  onSecond->out = 110;
  onSecond->overlay = std::make_shared<RovaImageOverlayParam>(OverlayOf(still));
  ASSERT_EQ(inOut.AddInOut(0, onFirst), S_OK);
  ASSERT_EQ(inOut.AddInOut(0, onSecond), S_OK);
  Send(frame, WM_INOUT_CHANGED);
  // Range 100 to 110 lies in the second file, which starts at 60, and becomes 40 to 50. Range 10
  // to 20 is in the first file and stays as it is. If the second rebuild below added to the list,
  // it would hold four spans instead of two.
  EXPECT_EQ(OverlaySpans(player, 0), (std::vector<std::pair<INT, INT>>{{10, 20}, {40, 50}}));
  // A second rebuild starts again from nothing.
  Send(frame, WM_INOUT_CHANGED);
  EXPECT_EQ(OverlaySpans(player, 0), (std::vector<std::pair<INT, INT>>{{10, 20}, {40, 50}}));
}

TEST_F(MainFrameLayoutTest, ARefreshReopensAProtectedContentWithItsKeptPasswordWhichNoLogLineNames) {
  // The space and the quotation marks make the password awkward to pass on or to log. The log is
  // searched for the bare word inside it, so quoting or escaping in a log line would not hide it
  // from the search.
  const std::wstring password = L"Rf-3 \"geheim\"";
  ContentSpec spec;
  spec.name = L"Case 11";
  spec.start = LocalTime(2024, 5, 6, 10, 0, 0);
  spec.password = password;
  spec.channels.resize(1);
  MovieSpec movie;
  movie.items.push_back(ItemSpec{platform::Utf8ToWide(large_), LocalTime(2024, 5, 6, 10, 0, 0), {}, 1});
  spec.channels[0].movies = {movie};
  const std::wstring content = platform::WideFromPath(data_.Path() / "protected.hdx");
  ASSERT_EQ(WriteContentFile(spec, content), S_OK);
  CMainFrame* frame = Open();
  // Opened here and not through Open, which passes an empty password. OnRefresh then takes none at
  // all, so the reopening succeeds only if the frame kept this one.
  ASSERT_EQ(frame->OpenFileList({content}, password), S_OK);
  frame->OnRefresh();
  EXPECT_TRUE(frame->TimelinePlayer());
  EXPECT_EQ(log_->Count(Level::Info, L"open succeeded. set last cursor and zoom"), 1);
  // Both opens read the content with its password.
  EXPECT_EQ(log_->Count(Level::Info, L"found hdx file : "), 2);
  EXPECT_FALSE(log_->Mentions(L"geheim"));
  EXPECT_FALSE(log_->Mentions(L"refresh failed"));
}

// ffmpeg writing a transport stream in real time, as a recorder does; it is
// spawned without a fork of this threaded process.
class GrowingMovie {
 public:
  // The pointers in argv lead into the strings of arguments, so that vector must not change until
  // the spawn returns. Writing goes on for at most 60 seconds. A failed spawn leaves pid_ at 0,
  // which means "no child" to the other methods; they test for it because kill with a pid of 0
  // would signal this process's whole group.
  explicit GrowingMovie(std::string path) : path_(std::move(path)) {
    std::vector<std::string> arguments{
        "ffmpeg", "-nostdin", "-v",   "error", "-y",   "-re", "-f", "lavfi",  "-i", "testsrc2=size=160x120:rate=30",
        "-t",     "60",       "-c:v", "mpeg4", "-q:v", "5",   "-f", "mpegts", path_};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, "ffmpeg", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  }
  ~GrowingMovie() { Stop(); }
  bool Started() const { return pid_ != 0; }
  // A paused writer keeps the file open for writing but adds nothing.
  void Pause(bool paused) {
    if (pid_ != 0) ::kill(pid_, paused ? SIGSTOP : SIGCONT);
  }
  // A paused process acts on SIGTERM only once it is continued, so SIGCONT goes first; otherwise
  // waitpid would block. Waiting also collects the child so that no zombie stays, and clearing
  // pid_ makes a second call, such as the destructor's, do nothing.
  void Stop() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  // Waits until the file holds about a second of pictures more.
  void Grow() {
    const auto before = Size();
    WaitFor([&] { return Size() >= before + 20000; });
    std::this_thread::sleep_for(700ms);
  }
  // The error code overload is used because ffmpeg may not have created the file yet. A missing
  // file counts as 0 bytes, so the first Grow measures from nothing.
  std::uintmax_t Size() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path_, error);
    return error ? 0 : size;
  }

 private:
  std::string path_;
  pid_t pid_ = 0;
};

TEST_F(MainFrameLayoutTest,
       ARefreshOfAFileStillBeingWrittenGrowsTheTimelineKeepsCursorAndMaskAndPlaysOnOnlyWhenItGrew) {
  // This setting ties the end of playback to a refresh, which the two WM_PLAYER_REACHED_END steps
  // below depend on.
  ASSERT_EQ(settings_->SetAutoRefreshAtReachEnd(1), S_OK);
  const std::string path = data_.File("growing.ts").string();
  GrowingMovie movie(path);
  ASSERT_TRUE(movie.Started());
  // The file needs some pictures in it before it can be opened as a movie.
  movie.Grow();
  CMainFrame* frame = Open({platform::Utf8ToWide(path)});
  ASSERT_TRUE(frame->TimelinePlayer());
  EXPECT_EQ(frame->TimeLineWnd()->Recording(), 1);
  auto preset = std::make_shared<MASK_PREST>();
  preset->masks[0] = {RECT{10, 20, 110, 70}};
  frame->MaskPresets()->Presets() = {preset};
  frame->ApplyMaskPreset(0);

  const INT before = TotalFrames(frame->TimelinePlayer());
  ASSERT_GT(before, 12);
  // The player and the seek bar are both moved to frame 12, since each holds a position of its
  // own. The cursor check after the refresh then looks for a place that is neither the start nor
  // the end.
  ASSERT_EQ(frame->TimelinePlayer()->SetCurrentFrame(12, 0), S_OK);
  frame->TimeLineWnd()->SeekBar().SetCursorPosition(12);
  movie.Grow();
  frame->OnRefresh();
  // The player is asked for again after the refresh, as the one used before may have been
  // replaced. The steps below do the same by calling TimelinePlayer each time.
  IRovaTimeLineFilePlayer* player = frame->TimelinePlayer();
  ASSERT_TRUE(player);
  EXPECT_GT(TotalFrames(player), before);
  EXPECT_EQ(frame->TimeLineWnd()->SeekBar().GetCursor(), 12);
  EXPECT_EQ(frame->MaskPresets()->GetSelectedIndex(), 0);
  EXPECT_TRUE(ModeOf(player) & PlayerMode_DecodeFlag);
  EXPECT_EQ(MasksOf(player).size(), 1u);
  EXPECT_TRUE(BlackInside(player, 12, QRect(10, 20, 100, 50)));
  EXPECT_EQ(log_->Count(Level::Info, L"open succeeded. set last cursor and zoom"), 1);

  // At the end of a grown timeline playback goes on.
  movie.Grow();
  Send(frame, WM_PLAYER_REACHED_END);
  PlayState state = PlayState_Stopped;
  // Playback starts some time after the message, so the event loop runs until the state is seen or
  // the time is up. A failed state query just means another try.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return SUCCEEDED(frame->TimelinePlayer()->GetPlayState(&state)) && state == PlayState_Playing; },
      kWaitCapMs));
  EXPECT_EQ(state, PlayState_Playing);

  // Refreshes while playing leave no thread or open reader behind.
  const int threads = ThreadCount();
  const int descriptors = OpenDescriptorsOf(path);
#ifdef __SANITIZE_THREAD__
  // The thread sanitizer slows each refresh down a lot, so fewer rounds are run under it.
  constexpr int kRefreshes = 10;
#else
  constexpr int kRefreshes = 50;
#endif
  for (int i = 0; i < kRefreshes; ++i) {
    EXPECT_TRUE(SUCCEEDED(frame->TimelinePlayer()->Play()));
    frame->OnRefresh();
    ASSERT_TRUE(frame->TimelinePlayer()) << i;
  }
  // Threads of closed players may take a moment to end, so their number is waited for. The
  // descriptors are compared at once and exactly, so even one left open by the refreshes fails the
  // test.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ThreadCount() <= threads; }, kWaitCapMs));
  EXPECT_LE(ThreadCount(), threads);
  EXPECT_EQ(OpenDescriptorsOf(path), descriptors);

  // While the writer adds nothing the timeline does not grow and playback
  // stays paused at the end.
  movie.Pause(true);
  // Takes in what was written before the pause, so that the refresh at the end of playback finds
  // nothing new. The paused writer still has the file open, which is why Recording must stay 1.
  frame->OnRefresh();
  ASSERT_EQ(frame->TimeLineWnd()->Recording(), 1);
  const INT still = TotalFrames(frame->TimelinePlayer());
  Send(frame, WM_PLAYER_REACHED_END);
  // There is no event to wait for when nothing should happen, so playback gets 300 ms in which it
  // could wrongly start.
  QTest::qWait(300);
  ASSERT_EQ(frame->TimelinePlayer()->GetPlayState(&state), S_OK);
  EXPECT_NE(state, PlayState_Playing);
  EXPECT_EQ(TotalFrames(frame->TimelinePlayer()), still);
  movie.Pause(false);
  EXPECT_FALSE(log_->Mentions(L"refresh failed"));
}

}  // namespace
