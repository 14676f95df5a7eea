// The overlay offscreen with a scripted timeline player and a host that
// records what it is sent: its workers run only while shown, mouse strokes
// become objects, Z and Y undo and redo, Ctrl-clicks, Ctrl-wheel turns,
// double clicks and context menus reach the host, and showing, hiding and
// shutting down race the render requests and mouse moves without harm.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "JovFilePlayer/preview/annotation/CAnnotationWnd.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

// Each round renders both layers under the race detector, which makes a
// round far slower there; a tenth of the rounds still races every step.
#ifdef __SANITIZE_THREAD__
constexpr int kRaceRounds = 100;
#else
constexpr int kRaceRounds = 1000;
#endif

// A "BGR4" frame of colour bars over a grey ramp, and the picture of such a
// frame as the eye would see it.
platform::ComPtr<IRovaVideoFrame> TestPicture(UINT width, UINT height) {
  platform::ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_BGR4), S_OK);
  format->SetSize(RovaMakePair(width, height));
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(width, height)), S_OK);
  platform::ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  QImage bars(platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get())->GetBufferPointer(), static_cast<int>(width),
              static_cast<int>(height), format->GetStride(), QImage::Format_RGB32);
  QPainter painter(&bars);
  const QColor colours[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
  const int bar = static_cast<int>(width) / 7 + 1;
  for (int i = 0; i < 7; ++i) painter.fillRect(i * bar, 0, bar, static_cast<int>(height) * 2 / 3, colours[i]);
  QLinearGradient ramp(0, 0, width, 0);
  ramp.setColorAt(0, Qt::black);
  ramp.setColorAt(1, Qt::white);
  painter.fillRect(0, static_cast<int>(height) * 2 / 3, static_cast<int>(width), static_cast<int>(height), ramp);
  return frame;
}

// Where a widget lies on the screen.
QRect ScreenRect(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

QImage PictureOf(IRovaVideoFrame* frame) {
  platform::ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  return QImage(platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)->GetBufferPointer(), format->GetWidth(),
                format->GetHeight(), format->GetStride(), QImage::Format_RGB32)
      .copy();
}

// An overlay that counts the messages it posted itself (wParam 0) that
// arrive after a marker, which the test posts once the overlay is shut down:
// messages are delivered in the order posted, so these were posted later.
class MarkedOverlay final : public CAnnotationWnd {
 public:
  static constexpr WPARAM kFromOutside = 1;
  static constexpr WPARAM kMarker = 2;

  using CAnnotationWnd::CAnnotationWnd;

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (wParam == kMarker) markerSeen = true;
    if (markerSeen && wParam == 0) ++ownAfterMarker;
    return CAnnotationWnd::OnMessage(message, wParam, lParam);
  }

  bool markerSeen = false;
  int ownAfterMarker = 0;
};

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
    EXPECT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get()), S_OK);
    ASSERT_TRUE(settings_);
    host_ = std::make_unique<MessageRecorder>(hostMessages_);
    host_->setGeometry(0, 0, 800, 600);
    host_->show();
    player_->previewRect = RECT{100, 100, 420, 340};
    MakeOverlay();
  }
  void MakeOverlay() {
    overlay_ = std::make_unique<MarkedOverlay>(settings_.Get(), host_->Handle(), CAnnotationWnd::kFullPalette, nullptr);
    ASSERT_EQ(overlay_->Create(), S_OK);
    overlay_->SetPlayer(player_.Get());
  }
  void TearDown() override {
    if (overlay_) overlay_->Shutdown();
  }

  void Show(int shown) {
    overlay_->SetShown(shown);
    EXPECT_EQ(overlay_->UpdateOverlay(), 0);
  }
  void Stroke(QPoint from, QPoint to) {
    QTest::mousePress(overlay_.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(overlay_.get(), to);
    QTest::qWait(60);  // a few polls of the mouse worker
    QTest::mouseRelease(overlay_.get(), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
  }
  std::vector<UINT> HostGot() {
    QCoreApplication::processEvents();
    std::vector<UINT> got;
    for (const RecordedMessage& m : hostMessages_) got.push_back(m.message);
    hostMessages_.clear();
    return got;
  }

  ScopedServices services_;
  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  std::vector<RecordedMessage> hostMessages_;
  std::unique_ptr<MessageRecorder> host_;
  std::unique_ptr<MarkedOverlay> overlay_;
};

TEST_F(OverlayTest, WorkersRunOnlyWhileShownAndNoneAfterShutdown) {
  EXPECT_FALSE(overlay_->WorkersRunning());
  Show(1);
  EXPECT_TRUE(overlay_->WorkersRunning());
  EXPECT_EQ(ScreenRect(*overlay_), QRect(100, 100, 320, 240));
  Show(0);
  EXPECT_FALSE(overlay_->WorkersRunning());
  EXPECT_FALSE(overlay_->Layer(CAnnotationLayer::kStrokesLayer)->isVisible());
  Show(1);
  EXPECT_TRUE(overlay_->WorkersRunning());
  EXPECT_EQ(overlay_->Shutdown(), 0);
  EXPECT_FALSE(overlay_->WorkersRunning());

  CAnnotationWnd playerless(settings_.Get(), host_->Handle(), CAnnotationWnd::kFullPalette, nullptr);
  ASSERT_EQ(playerless.Create(), S_OK);
  playerless.SetShown(1);
  EXPECT_EQ(playerless.UpdateOverlay(), 1);
  EXPECT_FALSE(playerless.WorkersRunning());
}

TEST_F(OverlayTest, TheOverlayStaysInsideTheHost) {
  player_->previewRect = RECT{600, 400, 1000, 700};
  Show(1);
  const QRect host(host_->mapToGlobal(QPoint(0, 0)), host_->size());
  ASSERT_TRUE(host.contains(600, 400));
  EXPECT_EQ(ScreenRect(*overlay_), QRect(600, 400, 400, 300) & host);
  EXPECT_LT(overlay_->width(), 400);
}

TEST_F(OverlayTest, StrokesBecomeObjectsThatZAndYUndoAndRedo) {
  Show(1);
  Stroke({20, 20}, {200, 120});
  ASSERT_EQ(overlay_->Model()->GetObjects().size(), 1u);
  QTest::keyClick(overlay_.get(), Qt::Key_Z);
  QCoreApplication::processEvents();
  EXPECT_TRUE(overlay_->Model()->GetObjects().empty());
  QTest::keyClick(overlay_.get(), Qt::Key_Y, Qt::ControlModifier);
  QCoreApplication::processEvents();
  EXPECT_EQ(overlay_->Model()->GetObjects().size(), 1u);
  // The render worker draws the stroke into the strokes layer.
  QImage picture;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        picture = overlay_->Layer(CAnnotationLayer::kStrokesLayer)->Picture();
        return picture.size() == QSize(320, 240) && qAlpha(picture.pixel(200, 120)) > 0;
      },
      kWaitCapMs));
  ASSERT_EQ(picture.size(), QSize(320, 240));
  EXPECT_GT(qAlpha(picture.pixel(200, 120)), 0);
  SaveScreenshot(*overlay_->Layer(CAnnotationLayer::kStrokesLayer));
}

TEST_F(OverlayTest, StrokesAreDrawnInThePreviewsOwnWindowOverItsPicture) {
  // Translucent windows of their own would need a compositing manager; as
  // children of the preview the overlay and its layers show on any desktop.
  QPalette picture = host_->palette();
  picture.setColor(QPalette::Window, QColor(0, 0, 255));
  host_->setPalette(picture);
  host_->setAutoFillBackground(true);
  Show(1);
  EXPECT_FALSE(overlay_->isWindow());
  for (int kind : {CAnnotationLayer::kVeilLayer, CAnnotationLayer::kStrokesLayer})
    EXPECT_FALSE(overlay_->Layer(kind)->isWindow()) << kind;
  Stroke({20, 20}, {200, 120});
  // The stroke's pixel in the preview, at (200, 120) of the overlay.
  const QPoint onStroke = host_->mapFromGlobal(overlay_->mapToGlobal(QPoint(200, 120)));
  const QPoint offStroke = host_->mapFromGlobal(overlay_->mapToGlobal(QPoint(300, 20)));
  QImage shown;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        shown = host_->grab().toImage();
        return shown.pixelColor(onStroke) != QColor(0, 0, 255);
      },
      kWaitCapMs));
  EXPECT_NE(shown.pixelColor(onStroke), QColor(0, 0, 255)) << "the stroke is drawn";
  EXPECT_EQ(shown.pixelColor(offStroke), QColor(0, 0, 255)) << "the picture shows around it";
  SaveScreenshot(*host_);
}

TEST_F(OverlayTest, TheHighlightShowsTheVeilAndDarkensThePictureOutsideRectangles) {
  Show(1);
  const auto palette = overlay_->Palette();
  const auto choose = [&palette](int slot) {
    const RECT& r = palette->Button(slot)->Rect();
    QTest::mouseClick(palette.get(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    QCoreApplication::processEvents();
  };
  choose(6);  // rectangle
  Stroke({60, 40}, {200, 150});
  choose(2);  // freehand
  Stroke({20, 220}, {300, 20});
  ASSERT_EQ(overlay_->Model()->GetObjects().size(), 2u);
  const auto picture = TestPicture(320, 240);
  const QImage video = PictureOf(picture.Get());
  CAnnotationLayer* const veil = overlay_->Layer(CAnnotationLayer::kVeilLayer);

  for (const bool highlight : {false, true}) {
    SCOPED_TRACE(highlight ? "highlight" : "strokes only");
    if (highlight) choose(13);
    EXPECT_EQ(veil->isVisible(), highlight);
    // The render worker redraws the layers shown; the veil is awaited.
    const auto veiled = [&](const QImage& image) {
      const QRgb outside = image.pixel(300, 200);
      return highlight ? std::abs(qRed(outside) - qRed(video.pixel(300, 200)) / 4) <= 2
                       : outside == video.pixel(300, 200);
    };
    QImage result;
    HRESULT composedResult = S_OK;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          platform::ComPtr<IRovaVideoFrame> composed;
          composedResult = overlay_->CompositeOntoFrame(picture.Get(), composed.ReleaseAndGetAddressOf());
          if (FAILED(composedResult)) return true;
          result = PictureOf(composed.Get());
          return veiled(result);
        },
        kWaitCapMs));
    ASSERT_EQ(composedResult, S_OK);
    // Inside the rectangle the video stays; outside it only the veil darkens it.
    EXPECT_EQ(result.pixel(130, 95), video.pixel(130, 95));
    const QRgb outside = result.pixel(300, 200);
    if (highlight)
      EXPECT_NEAR(qRed(outside), qRed(video.pixel(300, 200)) / 4, 2);
    else
      EXPECT_EQ(outside, video.pixel(300, 200));
    QLabel shown;
    shown.setPixmap(QPixmap::fromImage(result));
    shown.resize(result.size());
    SaveScreenshot(shown, highlight ? "highlight" : "strokes");
  }
}

TEST_F(OverlayTest, ControlClicksWheelsDoubleClicksAndContextMenusReachTheHost) {
  Show(1);
  QTest::mouseClick(overlay_.get(), Qt::LeftButton, Qt::ControlModifier, {30, 30});
  EXPECT_EQ(HostGot(), std::vector<UINT>{WM_LBUTTONDOWN});
  EXPECT_TRUE(overlay_->Model()->GetObjects().empty());

  QTest::mouseDClick(overlay_.get(), Qt::LeftButton, {}, {30, 30});
  const std::vector<UINT> clicks = HostGot();
  EXPECT_NE(std::find(clicks.begin(), clicks.end(), WM_LBUTTONDBLCLK), clicks.end());

  QWheelEvent turned(QPointF(30, 30), QPointF(130, 130), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
  QApplication::sendEvent(overlay_.get(), &turned);
  QWheelEvent plain(QPointF(30, 30), QPointF(130, 130), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(overlay_.get(), &plain);
  EXPECT_EQ(HostGot(), std::vector<UINT>{WM_MOUSEWHEEL});

  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(30, 30), QPoint(130, 130));
  QApplication::sendEvent(overlay_.get(), &menu);
  QCoreApplication::processEvents();
  ASSERT_EQ(hostMessages_.size(), 1u);
  EXPECT_EQ(hostMessages_[0].message, 0x007Bu);
  EXPECT_EQ(hostMessages_[0].wParam, reinterpret_cast<WPARAM>(host_->Handle()));
  EXPECT_EQ(hostMessages_[0].lParam, (130 << 16) | 130);
}

TEST_F(OverlayTest, ShowingHidingAndShutdownRaceRenderRequestsAndMouseMoves) {
  std::atomic<bool> done{false};
  std::atomic<HWND> target{platform::ui::HandleOf(overlay_.get())};
  std::thread requester([&] {
    while (!done) {
      platform::ui::PostMessage(target, CAnnotationWnd::WM_ANNO_RENDER, MarkedOverlay::kFromOutside, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  for (int round = 0; round < kRaceRounds; ++round) {
    Show(1);
    if (round % 10 == 0) {
      QTest::mousePress(overlay_.get(), Qt::LeftButton, {}, {10 + round % 50, 10});
      QTest::mouseMove(overlay_.get(), {60, 20 + round % 50});
      QTest::mouseRelease(overlay_.get(), Qt::LeftButton, {}, {60, 20 + round % 50});
    }
    if (round % 100 != 99) {
      Show(0);
      QCoreApplication::processEvents();
      continue;
    }
    // Shut down in the middle of a stroke, the cursor still moving: nothing
    // the overlay does may come after.
    QTest::mousePress(overlay_.get(), Qt::LeftButton, {}, {20, 20});
    QTest::mouseMove(overlay_.get(), {90, 70});
    EXPECT_EQ(overlay_->Shutdown(), 0);
    EXPECT_FALSE(overlay_->WorkersRunning());
    platform::ui::PostMessage(platform::ui::HandleOf(overlay_.get()), CAnnotationWnd::WM_ANNO_RENDER,
                              MarkedOverlay::kMarker, 0);
    QTest::qWait(30);  // three polls of a mouse worker, were one left
    EXPECT_TRUE(overlay_->markerSeen);
    EXPECT_EQ(overlay_->ownAfterMarker, 0) << round;
    MakeOverlay();
    target = platform::ui::HandleOf(overlay_.get());
  }
  overlay_->Shutdown();
  done = true;
  requester.join();
  QCoreApplication::processEvents();
  overlay_.reset();
  QCoreApplication::processEvents();  // requests for the gone overlays are dropped
}

}  // namespace
