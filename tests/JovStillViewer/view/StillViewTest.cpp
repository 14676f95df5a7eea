// The still view over stills made with ffmpeg: decoding and its refusals,
// zoom, the clipping rectangle, copy, saving clipped stills checked by
// outside tools, and the context menu.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "JovStillViewer/resources/StillViewerIds.h"
#include "JovStillViewer/view/CStillView.h"
#include "JovStillViewer/view/StillZoom.h"
#include "StillFixtures.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/Screenshot.h"

namespace {

using Level = RecordingLogWriter::Level;

// A frame stand-in that takes the view's messages and commands.
class FrameDouble : public QWidget, public platform::ui::MessageTarget, public platform::ui::CommandTarget {
 public:
  std::vector<UINT> messages;
  // The message number is kept and its parameters are dropped, since this double merely stands in
  // as a receiver.
  LRESULT OnMessage(UINT message, WPARAM, LPARAM) override {
    messages.push_back(message);
    return 0;
  }
  bool OnCommand(UINT) override { return false; }
  bool OnUpdateCommand(UINT, platform::ui::CommandState&) override { return false; }
};

void SendMouse(QWidget* target, QEvent::Type type, QPoint point, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt separates the button that caused an event from the buttons held down. A move has no causing
  // button, while press and release are caused by the left one.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(point), target->mapToGlobal(QPointF(point)), button, buttons, modifiers);
  QApplication::sendEvent(target, &event);
}

// Sends the whole gesture with a stop halfway, so the view has to cope with more than one move. On
// release no button is held any more.
void Drag(QWidget* target, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, modifiers);
  SendMouse(target, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton, modifiers);
  SendMouse(target, QEvent::MouseMove, to, Qt::LeftButton, modifiers);
  SendMouse(target, QEvent::MouseButtonRelease, to, Qt::NoButton, modifiers);
}

// view_ is a child of frame_ and is deleted with it. env_ is declared before frame_, so the log
// and settings the view was given outlive it.
class StillViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_.resize(660, 500);
    view_ = new CStillView(&frame_, &frame_);
    // The expected numbers in the tests are worked out from this 660 x 500 area, so a change here
    // changes the centring offsets and the fitted zoom.
    view_->setGeometry(0, 0, 660, 500);
    view_->Configure(0, &env_.Log(), env_.Settings(), nullptr);
    frame_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame_));
  }
  std::wstring Still(const std::string& name, int width, int height) {
    const auto path = env_.Folder() / name;
    EXPECT_TRUE(MakeStill(path, width, height)) << name;
    return platform::WideFromPath(path);
  }
  QWidget* Viewport() { return view_->viewport(); }

  StillViewerEnvironment env_;
  FrameDouble frame_;
  CStillView* view_ = nullptr;
};

TEST_F(StillViewTest, FitShowsTheWholeStillAndActualSizeScrolls) {
  // The second argument of SetFile asks for fitting the still to the view, the third turns
  // clipping on.
  view_->SetFile(Still("Müller 山田.png", 1280, 960), 1, 0);
  ASSERT_TRUE(view_->HasStill());
  EXPECT_EQ(view_->StillSize(), QSize(1280, 960));
  // 660 x 500 over 1280 x 960: the tighter axis is the width.
  EXPECT_NEAR(still_zoom::Percent(view_->ZoomExponent()), 660.0 * 100 / 1280, 0.01);
  // A scroll range of 0 means that the whole width is visible. At actual size 1280 pixels no
  // longer fit into 660 and the range grows.
  EXPECT_EQ(view_->horizontalScrollBar()->maximum(), 0);
  SaveScreenshot(*view_, "fit");
  view_->OnCommand(ID_STILL_ACTUAL_SIZE);
  EXPECT_DOUBLE_EQ(view_->ZoomExponent(), 1.0);
  EXPECT_GT(view_->horizontalScrollBar()->maximum(), 0);
}

TEST_F(StillViewTest, AFittedLargeJpegIsHeldSmallUntilTheZoomNeedsMore) {
  view_->SetFile(Still("large.jpg", 4000, 3000), 1, 1);
  EXPECT_EQ(view_->StillSize(), QSize(4000, 3000));
  const QSize held = view_->DecodedSize();
  EXPECT_LT(held.width(), 1000) << "decoded near the 16.5 % it is shown at";
  // The held picture may be smaller than the still but not smaller than what is drawn, 660 pixels
  // wide here, or it would have to be enlarged on screen.
  EXPECT_GE(held.width(), still_zoom::ZoomedExtent(4000, still_zoom::Percent(view_->ZoomExponent())));
  // Coordinates stay the still's own.
  Drag(Viewport(), {10, 10}, {330, 250});
  // The drag is 320 viewport pixels wide. At 16.5 % that is about 1940 pixels of the still, more
  // than the reduced picture holds, so the rectangle is not measured in decoded pixels.
  EXPECT_GT(view_->ClippingRect().width(), 1000);
  view_->SetZoom(1.0, std::nullopt, false);
  // At 100 % the reduced picture no longer suffices, and the still is decoded again in full.
  EXPECT_EQ(view_->DecodedSize(), QSize(4000, 3000));
  // A format without cheaper small decoding is held whole.
  view_->SetFile(Still("large.png", 2000, 1500), 1, 0);
  EXPECT_EQ(view_->DecodedSize(), QSize(2000, 1500));
}

TEST_F(StillViewTest, ZoomStaysWithinTenAndOneThousandPercent) {
  view_->SetFile(Still("small.png", 10, 10), 1, 0);
  // Fitting 10 x 10 pixels into 660 x 500 would take 5000 %, so the upper limit applies.
  EXPECT_DOUBLE_EQ(view_->ZoomExponent(), still_zoom::kMaxExponent);
  // An exponent of 0.1 lies below the smallest one allowed and is raised to it.
  view_->SetZoom(0.1, std::nullopt, false);
  EXPECT_DOUBLE_EQ(view_->ZoomExponent(), still_zoom::kMinExponent);
  // A delta of 120 is one wheel notch. At 0.01 per notch, 200 notches would add 2.0 to the
  // exponent, which the upper limit cuts short.
  for (int notch = 0; notch < 200; ++notch) {
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(Viewport(), &wheel);
  }
  EXPECT_DOUBLE_EQ(view_->ZoomExponent(), still_zoom::kMaxExponent);
}

TEST_F(StillViewTest, WheelZoomKeepsTheStillPointUnderTheMouse) {
  view_->SetFile(Still("large.jpg", 4000, 3000), 0, 0);
  const QPoint at(200, 150);
  // Scroll position plus mouse position is the point on the zoomed still. Divided by the scale it
  // gives the still's own pixel, which must be the same before and after.
  const QPoint before = view_->ScrollPosition() + at;
  const double scaleBefore = still_zoom::Percent(view_->ZoomExponent()) / 100;
  const QPointF position(at);
  QWheelEvent wheel(position, position, {}, {0, 120 * 10}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Viewport(), &wheel);
  // One event carries ten notches and raises the exponent from 1.0 to 1.1, 0.01 for each.
  EXPECT_NEAR(view_->ZoomExponent(), 1.1, 1e-9);
  const double scaleAfter = still_zoom::Percent(view_->ZoomExponent()) / 100;
  const QPoint after = view_->ScrollPosition() + at;
  // Scroll positions are whole pixels, so the point may shift slightly; two still pixels are
  // allowed.
  EXPECT_NEAR(after.x() / scaleAfter, before.x() / scaleBefore, 2.0);
  EXPECT_NEAR(after.y() / scaleAfter, before.y() / scaleBefore, 2.0);
}

TEST_F(StillViewTest, WithoutClippingADragPansAndWithClippingItDrawsCtrlPans) {
  view_->SetFile(Still("pan.png", 2000, 1500), 0, 0);
  Drag(Viewport(), {300, 300}, {200, 250});
  // The still follows the mouse: a drag of 100 to the left and 50 up scrolls by the same amounts
  // to the right and down.
  EXPECT_EQ(view_->ScrollPosition(), QPoint(100, 50));
  EXPECT_TRUE(view_->ClippingRect().isEmpty());

  view_->SetFile(Still("clip.png", 2000, 1500), 0, 1);
  Drag(Viewport(), {300, 300}, {200, 250}, Qt::ControlModifier);
  // The position is (100, 50) again and not (200, 100), so opening a still also starts its
  // scrolling afresh.
  EXPECT_EQ(view_->ScrollPosition(), QPoint(100, 50));
  Drag(Viewport(), {10, 20}, {110, 70});
  // The rectangle is kept in the still's coordinates: viewport (10, 20) plus the scroll position
  // (100, 50) gives (110, 70).
  EXPECT_EQ(view_->ClippingRect(), QRect(110, 70, 100, 50));
  // A press on the rectangle's handle resizes it.
  Drag(Viewport(), {10, 20}, {60, 45});
  // The opposite corner stays at (210, 120) while the grabbed one goes to (60 + 100, 45 + 50) =
  // (160, 95), which leaves 50 x 25.
  EXPECT_EQ(view_->ClippingRect(), QRect(160, 95, 50, 25));
  Drag(Viewport(), {300, 300}, {700, 350}, Qt::ShiftModifier);
  // The press lies outside the old rectangle and starts a new one. The drag is 400 x 50, and Shift
  // holds the still's 4:3 shape, so the width follows the height: 50 * 2000 / 1500 = 66, cut to
  // whole pixels.
  EXPECT_EQ(view_->ClippingRect(), QRect(400, 350, 66, 50));
}

TEST_F(StillViewTest, ATrackerOutsideTheStillIsClampedAndSaveSelectionNeedsIt) {
  view_->SetFile(Still("tracker.png", 320, 240), 0, 1);
  platform::ui::CommandState state{true, false};
  ASSERT_TRUE(view_->OnUpdateCommand(ID_STILL_SAVE_CLIPPING, state));
  EXPECT_FALSE(state.enabled);
  // The still sits centred: (660 - 320) / 2 = 170, (500 - 240) / 2 = 130.
  Drag(Viewport(), {100, 100}, {270, 230});
  // Viewport (100, 100) minus the centring offsets (170, 130) gives (-70, -30). The rectangle is
  // kept as drawn, and the clamped one, 0 to 100 on both axes, is the part that covers the still.
  EXPECT_EQ(view_->ClippingRect(), QRect(-70, -30, 170, 130));
  EXPECT_EQ(view_->ClampedClippingRect(), QRect(0, 0, 100, 100));
  ASSERT_TRUE(view_->OnUpdateCommand(ID_STILL_SAVE_CLIPPING, state));
  EXPECT_TRUE(state.enabled);
  SaveScreenshot(*view_, "clipping");
}

TEST_F(StillViewTest, CopyPutsTheFileAndTheRegionOrTheWholeStill) {
  const std::wstring path = Still("copy.png", 640, 480);
  view_->SetFile(path, 0, 1);
  // With no rectangle drawn the whole still is copied. The file goes along as a URL, so a receiver
  // may take either the file or the picture.
  view_->OnEditCopy();
  const QMimeData* whole = QApplication::clipboard()->mimeData();
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->urls().size(), 1);
  EXPECT_EQ(whole->urls()[0].toLocalFile().toStdWString(), path);
  EXPECT_EQ(qvariant_cast<QImage>(whole->imageData()).size(), QSize(640, 480));

  Drag(Viewport(), {20, 10}, {120, 70});  // still (10, 0) to (110, 60)
  view_->OnEditCopy();
  // The clipboard is asked again because the second copy replaced its contents, and the pointer
  // from before may no longer be valid.
  const QImage part = qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData());
  const QRect region = view_->ClampedClippingRect();
  ASSERT_FALSE(region.isEmpty());
  // QImage comparison takes the pixel format into account, so both sides are brought to 32-bit
  // form first.
  EXPECT_EQ(part.convertToFormat(QImage::Format_RGB32), ReadPicture(env_.Folder() / "copy.png").copy(region));
}

// Type, extension, the checking tool's arguments.
struct SaveCase {
  INT type;
  const char* extension;
  std::vector<std::string> check;
  // True allows comparing pixel by pixel; for the JPEG types the test checks the compression
  // quality instead.
  bool lossless;
};

TEST_F(StillViewTest, ClippedStillsAreWrittenInTheTypesFormatWithTheRegionsPixels) {
  // The umask belongs to the whole process. At 0 it hides nothing, so the mode read from each file
  // is the one the saving code chose.
  const mode_t umaskBefore = ::umask(0);
  view_->SetFile(Still("source.bmp", 640, 480), 0, 1);
  Drag(Viewport(), {30, 20}, {230, 170});
  const QRect region = view_->ClampedClippingRect();
  // A 640 x 480 still sits 10 pixels in from each edge, so the drag covers still (20, 10) to (220,
  // 160).
  ASSERT_EQ(region.size(), QSize(200, 150));
  const QImage expected = ReadPicture(env_.Folder() / "source.bmp").copy(region);
  // The type decides the format, not the extension: type 7 is saved under .jxr, yet its content is
  // checked as a JPEG.
  const SaveCase cases[] = {
      {0, ".bmp", {"identify", "-format", "%m"}, true},
      {5, ".tiff", {"tiffinfo"}, true},
      {2, ".tiff", {"tiffinfo"}, true},
      {6, ".png", {"pngcheck"}, true},
      {3, ".png", {"pngcheck"}, true},
      {1, ".jpg", {"jpeginfo", "-c"}, false},
      {7, ".jxr", {"jpeginfo", "-c"}, false},
  };
  for (const SaveCase& c : cases) {
    // The folder "out" does not exist before the first save, which has to create it.
    const auto target = env_.Folder() / "out" / ("clip" + std::to_string(c.type) + c.extension);
    ASSERT_EQ(view_->SaveClippingStill(c.type, platform::WideFromPath(target)), S_OK) << c.type;
    std::vector<std::string> check = c.check;
    check.push_back(target.string());
    const ProgramResult checked = RunProgram(check);
    EXPECT_EQ(checked.exitCode, 0) << c.type << ": " << checked.output << checked.errors;
    const QImage written = ReadPicture(target);
    ASSERT_EQ(written.size(), region.size()) << c.type;
    if (c.lossless) {
      EXPECT_EQ(written, expected) << c.type;
    } else {
      // ImageMagick reports the quality it estimates from the file, and 85 is expected for both
      // JPEG types.
      EXPECT_EQ(RunProgram({"identify", "-format", "%Q", target.string()}).output, "85") << c.type;
    }
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions: owner and group may read and
    // write, others may read.
    EXPECT_EQ(status.st_mode & 0777, 0664u) << c.type;
  }
  // Nothing but the stills is left in the folder.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(env_.Folder() / "out")) ++files;
  // One file for each of the seven cases; a leftover temporary file would raise the count.
  EXPECT_EQ(files, 7);
  ::umask(umaskBefore);
}

TEST_F(StillViewTest, AFailedSaveReportsFailureAndLeavesNoFile) {
  view_->SetFile(Still("fail.png", 64, 48), 0, 1);
  // The 64 x 48 still starts at (298, 226) in the viewport, so this drag selects (2, 4) to (42,
  // 34), well inside it.
  Drag(Viewport(), {300, 230}, {340, 260});
  ASSERT_FALSE(view_->ClampedClippingRect().isEmpty());
  std::ofstream(env_.Folder() / "blocker") << "a file where the folder should be";
  const auto target = env_.Folder() / "blocker" / "clip.png";
  // "blocker" is a file, so no folder of that name can be made and the save has to fail before any
  // picture exists.
  EXPECT_EQ(view_->SaveClippingStill(3, platform::WideFromPath(target)), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(target));
  // An existing still is never replaced.
  const auto taken = env_.Folder() / "taken.png";
  std::ofstream(taken) << "kept";
  EXPECT_EQ(view_->SaveClippingStill(3, platform::WideFromPath(taken)), E_FAIL);
  std::ifstream kept(taken);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
  // A failed save must clear up after itself too: neither attempt may leave a .tmp file beside the
  // stills.
  for (const auto& entry : std::filesystem::directory_iterator(env_.Folder())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// A PNG header that claims a picture far over the allocation limit.
void WriteHugePng(const std::filesystem::path& small, const std::filesystem::path& huge) {
  std::ifstream in(small, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // IHDR's width and height follow the signature (8), the length (4) and the type (4).
  const unsigned char size[8] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};  // 65536 x 65536
  for (int i = 0; i < 8; ++i) bytes[16 + static_cast<std::size_t>(i)] = static_cast<char>(size[i]);
  unsigned long crc = 0xFFFFFFFFul;
  // A PNG chunk's checksum covers its type and data, here bytes 12 to 28: 4 for the type and 13
  // for IHDR's data. It must be computed again after the size is changed, or the file could be
  // refused as damaged instead of too large.
  for (std::size_t i = 12; i < 12 + 4 + 13; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFul;
  // The checksum follows at byte 29, highest byte first, as PNG stores its numbers.
  for (int i = 0; i < 4; ++i) bytes[29 + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
  std::ofstream(huge, std::ios::binary) << bytes;
}

TEST_F(StillViewTest, WhatDoesNotDecodeLeavesTheViewEmptyWithALoggedError) {
  std::filesystem::create_directory(env_.Folder() / "folder.png");
  std::ofstream(env_.Folder() / "garbage.jpg") << "not a picture";
  MakeStill(env_.Folder() / "small.png", 16, 16);
  WriteHugePng(env_.Folder() / "small.png", env_.Folder() / "huge.png");
  for (const char* name : {"folder.png", "garbage.jpg", "huge.png", "missing.png"}) {
    const int errorsBefore = env_.Log().Count(Level::Error, L"still open error");
    // Each round starts from a still that opens, so an empty view afterwards shows that the failed
    // open cleared the old still.
    view_->SetFile(Still("ok.png", 8, 8), 0, 0);
    ASSERT_TRUE(view_->HasStill());
    view_->SetFile(platform::WideFromPath(env_.Folder() / name), 1, 1);
    EXPECT_FALSE(view_->HasStill()) << name;
    // Each refusal adds exactly one error line, whatever its cause: a folder, broken data, an
    // excessive size or a missing file.
    EXPECT_EQ(env_.Log().Count(Level::Error, L"still open error"), errorsBefore + 1) << name;
    platform::ui::CommandState state{true, false};
    view_->OnUpdateCommand(ID_EDIT_COPY, state);
    EXPECT_FALSE(state.enabled) << name;
  }
  EXPECT_TRUE(env_.Log().Mentions(L"allocation limit"));
  // The reason for the refusal is logged, but the file's name is kept out of the log.
  EXPECT_FALSE(env_.Log().Mentions(L"huge.png"));
  SaveScreenshot(*view_, "empty");
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls, so a test takes a
// reading before and looks at the growth. Child processes such as ffmpeg are not counted under
// RUSAGE_SELF.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 16000 x 16000 pixels in 300 KB: decoded and turned into 32-bit form they
// would take 2 GB, twice the limit, though the decoded pixels alone are
// under it.
TEST_F(StillViewTest, AStillWhoseDecodingAndConversionPassTheLimitIsRefusedBeforeDecoding) {
  const auto path = env_.Folder() / "vast.png";
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=gray:s=16000x16000",
                        "-frames:v", "1", "-pix_fmt", "rgba", path.string()})
                .exitCode,
            0);
  // The file must be under 4 MiB, so that its size on disk cannot be the reason for refusing it.
  ASSERT_LT(std::filesystem::file_size(path), 4u << 20);
  const long before = PeakKilobytes();
  view_->SetFile(platform::WideFromPath(path), 1, 0);
  EXPECT_FALSE(view_->HasStill());
  EXPECT_TRUE(env_.Log().Mentions(L"allocation limit"));
  // The decoded pixels alone would take 16000 * 16000 * 4 bytes, nearly 1 GiB. Growth below 200
  // MiB shows that the refusal came before they were allocated.
  EXPECT_LT(PeakKilobytes() - before, 200 * 1024);
  // A still within the limit still opens.
  view_->SetFile(Still("wide.png", 4000, 3000), 1, 0);
  EXPECT_TRUE(view_->HasStill());
}

// The menu's command ids in order, 0 for a separator.
std::vector<UINT> MenuItems(QMenu* menu) {
  std::vector<UINT> items;
  // Each action carries its command id as data, so the menu is compared by command and not by its
  // texts.
  for (QAction* action : menu->actions()) items.push_back(action->isSeparator() ? 0 : action->data().toUInt());
  return items;
}

TEST_F(StillViewTest, TheContextMenuOffersSaveSelectionOnlyToThePlayerWithClipping) {
  view_->SetFile(Still("menu.png", 64, 48), 1, 1);
  // Save selection needs run mode 0 and the clipping setting together; either one missing removes
  // the entry and its separator. The still itself is opened with clipping on in all three rows.
  const struct {
    INT runMode;
    INT useClipping;
    std::vector<UINT> items;
  } cases[] = {
      {0, 1, {ID_EDIT_COPY, 0, ID_STILL_SAVE_CLIPPING, 0, ID_STILL_ACTUAL_SIZE, ID_STILL_FIT, 0, ID_STILL_FULLSCREEN}},
      {0, 0, {ID_EDIT_COPY, 0, ID_STILL_ACTUAL_SIZE, ID_STILL_FIT, 0, ID_STILL_FULLSCREEN}},
      {1, 1, {ID_EDIT_COPY, 0, ID_STILL_ACTUAL_SIZE, ID_STILL_FIT, 0, ID_STILL_FULLSCREEN}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(env_.Settings()->SetUseStillClipping(c.useClipping), S_OK);
    // The view is configured again after the setting changes, so each row sees its own run mode
    // and setting.
    view_->Configure(c.runMode, &env_.Log(), env_.Settings(), nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, {20, 20}, Viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(Viewport(), &event);
    ASSERT_TRUE(view_->ContextMenu());
    EXPECT_EQ(MenuItems(view_->ContextMenu()), c.items) << c.runMode << "/" << c.useClipping;
    view_->ContextMenu()->close();
    // The closed menu's remaining events are handled before the next row opens another one.
    QApplication::processEvents();
  }
}

}  // namespace
