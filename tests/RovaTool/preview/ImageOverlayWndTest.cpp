/*
 * Drives an overlay that draws an image above a video track window and judges it by the pixels
 * that appear. MakeOverlaid shows a track window and attaches an overlay to it; the tests then
 * send requests through SetOverlay. A worker handles these later, so the tests poll ShownAt with
 * qWaitFor, which also keeps Qt's events running, instead of looking straight after the call.
 * Black stands for no image, so a test that wants to see a change first waits for the colour
 * before it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "RovaTool/preview/CImageOverlayWnd.h"
#include "RovaTool/records/CRovaVideoInfo.h"
#include "platform/gfx/PresentTarget.h"
#include "platform/text/Path.h"
#include "support/RecordingLogger.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// Opaque black with its alpha byte, because the tests compare it with == and so compare alpha too,
// unlike Near.
constexpr QRgb kBlack = 0xff000000;

ComPtr<IRovaVideoInfo> TrackFormat(int width, int height) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CRovaVideoInfo::Create(format.ReleaseAndGetAddressOf()), S_OK);
  format->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  return format;
}

RovaImageOverlayParam Param(const std::filesystem::path& file, INT fit, INT enable = 1, INT x = 0, INT y = 0) {
  RovaImageOverlayParam param{};
  const std::wstring path = platform::WideFromPath(file);
  // copy adds no terminator. The struct was zeroed above, and stopping one character short of the
  // length keeps a zero at the end; a longer path is cut.
  path.copy(param.filePath, ROVA_IMAGE_OVERLAY_PATH_LENGTH - 1);
  param.x = x;
  param.y = y;
  param.fit = fit;
  param.enable = enable;
  return param;
}

std::filesystem::path SaveImage(const TemporaryFolder& folder, const std::string& name, QSize size, QColor colour) {
  // This format keeps the colour's alpha, which the half-opacity test needs in the file.
  QImage image(size, QImage::Format_ARGB32);
  image.fill(colour);
  const std::filesystem::path file = folder.File(name);
  EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
  return file;
}

// grab paints the widget together with its children, so the overlay is part of the picture. As
// with other widget calls, it belongs on the GUI thread.
QRgb ShownAt(QWidget& track, QPoint point) { return track.grab().toImage().pixel(point); }

// Allows 3 levels of difference per channel, for rounding when the image is blended and scaled.
// Alpha is not compared.
bool Near(QRgb shown, QRgb expected) {
  return std::abs(qRed(shown) - qRed(expected)) <= 3 && std::abs(qGreen(shown) - qGreen(expected)) <= 3 &&
         std::abs(qBlue(shown) - qBlue(expected)) <= 3;
}

// The overlay is declared last and so is destroyed first, before the track window it lies on. A
// test that needs the other order resets the members by hand.
struct Overlaid {
  std::unique_ptr<platform::gfx::PresentTarget> track;
  std::unique_ptr<CImageOverlayWnd> overlay;
};

Overlaid MakeOverlaid(IRovaLogger* logger = nullptr, int width = 640, int height = 480) {
  // The track is 1920x1080 while the window defaults to 640x480, so positions given in track
  // pixels have to be converted to window pixels.
  Overlaid made{std::make_unique<platform::gfx::PresentTarget>(),
                std::make_unique<CImageOverlayWnd>(logger, TrackFormat(1920, 1080).Get())};
  made.track->resize(width, height);
  made.track->show();
  QCoreApplication::processEvents();
  // Despite its name, this call ties the overlay to the given window, and calling it again makes
  // the overlay's window anew. It comes after show and processEvents, when the track window is up.
  EXPECT_EQ(made.overlay->RegisterWindowClass(made.track->Handle()), S_OK);
  return made;
}

// A red image at half opacity over the black video, for each fit.
TEST(ImageOverlayWnd, HalfRedOverBlackForEachFit) {
  const TemporaryFolder folder;
  const std::filesystem::path file = SaveImage(folder, "overlay.png", QSize(400, 100), QColor(255, 0, 0, 128));
  // Red 255 at opacity 128 of 255 over black gives 128.
  const QRgb halfRed = qRgb(128, 0, 0);
  // For fit 0 the request's point (960, 540) is the middle of the track and so (320, 240) in the
  // window. (330, 245) lies just inside the image's top left corner and (300, 230) just outside
  // it. An outside point of (-1, -1) skips that check.
  const struct {
    INT fit;
    QPoint inside;
    QPoint outside;
  } cases[] = {{0, QPoint(330, 245), QPoint(300, 230)}, {1, QPoint(320, 240), QPoint(320, 100)},
               {2, QPoint(320, 10), QPoint(-1, -1)},    {3, QPoint(320, 240), QPoint(320, 100)},
               {4, QPoint(5, 240), QPoint(-1, -1)},     {5, QPoint(5, 5), QPoint(-1, -1)}};
  for (const auto& c : cases) {
    // A new window for each fit: fits 1 and 3 look at the same inside point, so red left from an
    // earlier round would end the wait too soon.
    Overlaid overlaid = MakeOverlaid();
    const RovaImageOverlayParam param = Param(file, c.fit, 1, 960, 540);
    EXPECT_EQ(overlaid.overlay->SetOverlay(&param), S_OK);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, c.inside), halfRed); }, kWaitCapMs))
        << c.fit;
    if (c.outside.x() >= 0) {
      // Means something only after the wait above, since the point is black before the image
      // appears as well.
      EXPECT_EQ(ShownAt(*overlaid.track, c.outside), kBlack) << c.fit;
    }
    SaveScreenshot(*overlaid.track, "fit" + std::to_string(c.fit));
  }
}

TEST(ImageOverlayWnd, EmptyRequestHidesAndTheSameImageComesBack) {
  const TemporaryFolder folder;
  const std::filesystem::path file = SaveImage(folder, "green.png", QSize(64, 48), QColor(0, 255, 0));
  Overlaid overlaid = MakeOverlaid();
  const RovaImageOverlayParam param = Param(file, 5);
  EXPECT_EQ(overlaid.overlay->SetOverlay(&param), S_OK);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(0, 255, 0)); }, kWaitCapMs));
  EXPECT_EQ(overlaid.overlay->SetOverlay(nullptr), S_OK);
  // The black must be seen before the image is asked for again; otherwise the last wait could be
  // met by the green of the first request.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShownAt(*overlaid.track, {10, 10}) == kBlack; }, kWaitCapMs));
  // Shown again from the cache: the file is gone.
  std::filesystem::remove(file);
  EXPECT_EQ(overlaid.overlay->SetOverlay(&param), S_OK);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(0, 255, 0)); }, kWaitCapMs));
}

// The two files differ in colour, so an image looked up without regard to case would show red
// again instead of blue. This needs a file system that tells such names apart.
TEST(ImageOverlayWnd, NamesDifferingInCaseAreTwoImages) {
  const TemporaryFolder folder;
  const std::filesystem::path lower = SaveImage(folder, "mark.png", QSize(8, 8), QColor(255, 0, 0));
  const std::filesystem::path upper = SaveImage(folder, "MARK.png", QSize(8, 8), QColor(0, 0, 255));
  Overlaid overlaid = MakeOverlaid();
  const RovaImageOverlayParam first = Param(lower, 5);
  const RovaImageOverlayParam second = Param(upper, 5);
  EXPECT_EQ(overlaid.overlay->SetOverlay(&first), S_OK);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(255, 0, 0)); }, kWaitCapMs));
  EXPECT_EQ(overlaid.overlay->SetOverlay(&second), S_OK);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(0, 0, 255)); }, kWaitCapMs));
}

// A window made again while the overlay shows an image: the worker before
// it stops before what it used is replaced, and the new one shows the next
// image.
TEST(ImageOverlayWnd, MadeAgainWhileShowingItGoesOnWithTheNextImage) {
  const TemporaryFolder folder;
  const std::filesystem::path red = SaveImage(folder, "red.png", QSize(8, 8), QColor(255, 0, 0));
  const std::filesystem::path blue = SaveImage(folder, "blue.png", QSize(8, 8), QColor(0, 0, 255));
  Overlaid overlaid = MakeOverlaid();
  const RovaImageOverlayParam first = Param(red, 5);
  const RovaImageOverlayParam second = Param(blue, 5);
  EXPECT_EQ(overlaid.overlay->SetOverlay(&first), S_OK);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(255, 0, 0)); }, kWaitCapMs));
  // The worker is still at the request as the window is made again.
  EXPECT_EQ(overlaid.overlay->SetOverlay(&second), S_OK);
  ASSERT_EQ(overlaid.overlay->RegisterWindowClass(overlaid.track->Handle()), S_OK);
  // The request is sent once more to the new window, so the result does not depend on what became
  // of the one sent just before it was made.
  EXPECT_EQ(overlaid.overlay->SetOverlay(&second), S_OK);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(0, 0, 255)); }, kWaitCapMs));
}

// Disabled, the image stays laid out but transparent, also after a pass
// that only follows the track window.
TEST(ImageOverlayWnd, DisabledOverlayStaysHiddenWhenTheWindowMoves) {
  const TemporaryFolder folder;
  const std::filesystem::path file = SaveImage(folder, "white.png", QSize(64, 48), QColor(255, 255, 255));
  Overlaid overlaid = MakeOverlaid();
  const RovaImageOverlayParam shown = Param(file, 5);
  EXPECT_EQ(overlaid.overlay->SetOverlay(&shown), S_OK);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(255, 255, 255));
      },
      kWaitCapMs));
  const RovaImageOverlayParam hidden = Param(file, 5, 0);
  EXPECT_EQ(overlaid.overlay->SetOverlay(&hidden), S_OK);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ShownAt(*overlaid.track, {10, 10}) == kBlack; }, kWaitCapMs));
  overlaid.track->resize(320, 240);
  QCoreApplication::processEvents();
  // The pass for the new size redraws at 320 x 240 and must stay hidden.
  ASSERT_TRUE(QTest::qWaitFor([&] { return overlaid.overlay->Widget()->size() == QSize(320, 240); }, kWaitCapMs));
  // No condition can be waited for when nothing should happen, so events run for at least 100 ms
  // (50 rounds of 2 ms) to give a late repaint time to show the image.
  for (int k = 0; k < 50; ++k) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(ShownAt(*overlaid.track, {10, 10}), kBlack);
}

// Each unreadable request turns a shown image off, which tells when the
// worker has taken it.
TEST(ImageOverlayWnd, UnreadableFilesStayTransparentAreReportedOnceAndTriedAgain) {
  const TemporaryFolder folder;
  const std::filesystem::path green = SaveImage(folder, "green.png", QSize(8, 8), QColor(0, 255, 0));
  const std::filesystem::path missing = folder.File("later.png");
  const std::filesystem::path fifo = folder.File("fifo.png");
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // does here. A worker stuck in that open would never take the next request, and the wait for
  // green in the following round would time out.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto logger = RecordingLogger::Create();
  Overlaid overlaid = MakeOverlaid(logger.Get());
  const RovaImageOverlayParam shown = Param(green, 5);
  // The missing file comes twice with another failure in between, so a report repeated on the
  // second attempt would be counted below.
  for (const auto& file : {missing, fifo, missing}) {
    EXPECT_EQ(overlaid.overlay->SetOverlay(&shown), S_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(0, 255, 0)); }, kWaitCapMs));
    const RovaImageOverlayParam unreadable = Param(file, 5);
    EXPECT_EQ(overlaid.overlay->SetOverlay(&unreadable), S_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownAt(*overlaid.track, {10, 10}) == kBlack; }, kWaitCapMs)) << file;
  }
  int reports = 0;
  for (const auto& line : logger->Lines())
    reports += line.text.find(L"later.png") != std::wstring::npos && line.text.find(L"could not") != std::wstring::npos;
  EXPECT_EQ(reports, 1);

  // The path that failed twice now holds an image. Blue can appear only if the earlier failure was
  // not remembered as final.
  SaveImage(folder, "later.png", QSize(8, 8), QColor(0, 0, 255));
  const RovaImageOverlayParam later = Param(missing, 5);
  EXPECT_EQ(overlaid.overlay->SetOverlay(&later), S_OK);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Near(ShownAt(*overlaid.track, {10, 10}), qRgb(0, 0, 255)); }, kWaitCapMs));
}

TEST(ImageOverlayWnd, LetsTheMouseThroughAndCountsLiveWindows) {
  // The count covers the whole process, so the test compares with the value at the start, not with
  // zero.
  const LONG before = CImageOverlayWnd::LiveWindows();
  {
    Overlaid first = MakeOverlaid();
    Overlaid second = MakeOverlaid();
    EXPECT_EQ(CImageOverlayWnd::LiveWindows(), before + 2);
    ASSERT_TRUE(first.overlay->Widget());
    EXPECT_TRUE(first.overlay->Widget()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // childAt passes over widgets that are transparent for the mouse, so null means that the track
    // itself is hit at this point.
    EXPECT_EQ(first.track->childAt(10, 10), nullptr);
  }
  EXPECT_EQ(CImageOverlayWnd::LiveWindows(), before);
}

// Requests from several threads while the track window goes away first and
// the overlay after it.
TEST(ImageOverlayWnd, RequestsFromThreadsWhileWindowsGo) {
  const TemporaryFolder folder;
  const std::filesystem::path file = SaveImage(folder, "small.png", QSize(16, 16), QColor(255, 0, 0));
  const RovaImageOverlayParam param = Param(file, 1);
  // There is no check on pixels: the test passes by getting through 50 rounds, whose timing
  // varies, without a crash or a hang. Odd threads ask for the image and even ones hide it.
  for (int round = 0; round < 50; ++round) {
    Overlaid overlaid = MakeOverlaid(nullptr, 64, 48);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&, t] {
        while (!stop.load()) (void)overlaid.overlay->SetOverlay(t % 2 ? &param : nullptr);
      });
    QCoreApplication::processEvents();
    // The track window goes while the threads are still sending requests; processEvents then runs
    // what is queued with that window already gone.
    overlaid.track.reset();
    QCoreApplication::processEvents();
    stop = true;
    // The threads call through overlaid.overlay, so they must have ended before it is reset.
    for (auto& thread : threads) thread.join();
    overlaid.overlay.reset();
    QCoreApplication::processEvents();
  }
}

}  // namespace
