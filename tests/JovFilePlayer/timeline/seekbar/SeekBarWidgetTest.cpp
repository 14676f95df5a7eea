// The bar as a widget, offscreen: a four-track content grabbed and probed
// where the drawing rules say (a reversed range red, the inverted cursor,
// the hovered marker's sprite column, the recording gradient, a waveform
// band), clicks, marker picks, edge drags with the mouse, Ctrl+wheel and
// the context menu posted to the parent, the repaint notices and the zoom
// and scroll of the widget.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWheelEvent>
#include <chrono>
#include <thread>

#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "SeekBarFixture.h"
#include "common/ui/PngResource.h"
#include "platform/text/Path.h"
#include "platform/ui/InputMessage.h"
#include "platform/ui/MessageBridge.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

// Drives the bar through calls and synthetic Qt events, then checks what comes out: pixels of a
// grabbed image, notices collected in notices_, messages recorded at the parent, or the ranges and
// undo count of the model. The tests add their files before Open and place ranges and markers
// after it. Probe points are derived from the bar's own PixelOf and Geometry, so they follow the
// layout instead of fixing screen positions. Thumbnails, waveforms and posted notices arrive later
// than the call that causes them, so such tests wait or run the event loop before they look.
constexpr INT kFeatureRecording = 3;

// qRgb sets alpha to 255, as do pixels read from the RGB32 image Grab returns, so whole QRgb
// values can be compared.
QRgb Inverse(QRgb colour) { return qRgb(255 - qRed(colour), 255 - qGreen(colour), 255 - qBlue(colour)); }

// A pixel of a marker sprite's column as the bar draws it at 96 DPI.
QRgb SpritePixel(UINT picture, int column, int x = 10) {
  std::shared_ptr<QImage> sprite;
  EXPECT_EQ(LoadPngResourceAsImage(nullptr, picture, sprite), S_OK);
  // The sheet holds 40x40 cells side by side, so column 2 starts at x 80. Fast scaling to 20x20
  // picks existing pixels and blends none, which lets the tests compare colours exactly.
  const QImage icon =
      sprite->copy(column * 40, 0, 40, 40).scaled(20, 20, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  // Row 12 matches the probes at MarkerBandTop() + 12. The default x of 10 is the middle of the 20
  // pixel icon, which lies on the marker's frame.
  return icon.pixel(x, 12);
}

// Counts the paint events of the widget it is installed on. A test resets paints to 0 before each
// action it wants to measure.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on, so the watched widget still paints as usual.
    return false;
  }
};

class SeekBarWidgetTest : public SeekBarFixture {
 protected:
  int RowMiddle(INT track) const { return bar_->Geometry().RowTop(track) + bar_->Geometry().rowHeight / 2; }
  // Five pixels into the band is inside a marker's 20 pixel sprite, so the same height serves for
  // hovering and clicking.
  int BandY() const { return bar_->Geometry().MarkerBandTop() + 5; }
  QImage Grab() { return bar_->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(SeekBarWidgetTest, AFourTrackContentShowsItsRulesWhereTheyAreDrawn) {
  // The features and settings are in place before Open, so the content is bound with them.
  product_->playerFeatures = {kFeatureRecording, kSeekBarFeatureWaveform};
  ASSERT_EQ(settings_->SetWaveformShowType(2), S_OK);
  ASSERT_EQ(settings_->SetRecordIndicateTLClipColor(1), S_OK);
  // Converts frames to seconds at 30000/1001 frames per second: 1000 frames last about 33.37 s.
  auto seconds = [](INT frames) { return frames * 1001.0 / 30000.0; };
  AddFile(0, 0, 1000, seconds(1000));
  AddFile(0, 1200, 2500, seconds(1300));
  AddFile(1, 300, 3000, seconds(2700));
  AddFile(2, 0, 1500, seconds(1500));
  AddFile(3, 1000, 2000, seconds(1000));
  // O_WRONLY without O_CREAT opens only an existing file, so this comes after AddFile. The
  // descriptor stays open across Open, and track 2 is the one later expected to show the recording
  // gradient.
  const int writer = open(folder_.File("movie 2_0.wav").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  Open(1000);
  close(writer);
  AddRange(0, 100, 400);
  AddRange(1, 900, 600);  // OUT before IN
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 10, 0, 1500, L"", 1, 16), S_OK);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 10, 0, 2000, L"", 1, 16), S_OK);
  // Frame 2200 is away from the frames probed for ranges, markers and waveforms, because the
  // cursor inverts the pixels it covers.
  bar_->SetCursorPosition(2200);
  // Leaves the mouse over the marker at 1500, which must be drawn as hovered in the grab below.
  QTest::mouseMove(bar_, At(1500, BandY()));
  WaitForWaveforms();
  const QImage shown = Grab();
  SaveScreenshot(*bar_);

  // Ranges over the file bodies: blue, and red for the reversed one.
  const QRgb blue = shown.pixel(bar_->PixelOf(250), RowMiddle(0));
  EXPECT_GT(qBlue(blue), qRed(blue) + 50);
  const QRgb red = shown.pixel(bar_->PixelOf(750), RowMiddle(1));
  EXPECT_GT(qRed(red), qGreen(red) + 80);
  EXPECT_GT(qRed(red), qBlue(red) + 80);
  // Frame 1000 lies in the file but outside the reversed range from 600 to 900, so the plain body
  // colour shows.
  EXPECT_EQ(shown.pixel(bar_->PixelOf(1000), RowMiddle(1)), qRgb(120, 137, 150));

  // The recording's body ends in the gradient's red; the other file's stays plain.
  const QRgb recording = shown.pixel(bar_->PixelOf(1500) - 1, RowMiddle(2));
  EXPECT_GT(qRed(recording), 180);
  EXPECT_LT(qGreen(recording), 100);
  EXPECT_EQ(shown.pixel(bar_->PixelOf(2000) - 1, RowMiddle(3)), qRgb(120, 137, 150));

  // The hovered marker shows column 2 of its sprite, the other column 0.
  EXPECT_EQ(shown.pixel(bar_->PixelOf(1500), bar_->Geometry().MarkerBandTop() + 12), SpritePixel(307, 2));
  EXPECT_EQ(shown.pixel(bar_->PixelOf(2000), bar_->Geometry().MarkerBandTop() + 12), SpritePixel(307, 0));

  // The waveform fills the bands over files and leaves the gap between them.
  const int band = bar_->Geometry().RowTop(0) + bar_->Geometry().rowHeight;
  // Counts pixels of the exact waveform green in the two waveform rows stacked directly below
  // track 0.
  auto greens = [&](int from, int to) {
    int count = 0;
    for (int y = band; y < band + 2 * bar_->Geometry().waveformHeight; ++y)
      for (int x = from; x < to; ++x) count += shown.pixel(x, y) == qRgb(0, 120, 0);
    return count;
  };
  // The insets of 2 and 3 pixels keep the file edges out of both counts.
  EXPECT_GT(greens(bar_->PixelOf(0) + 2, bar_->PixelOf(1000) - 2), 500);
  EXPECT_EQ(greens(bar_->PixelOf(1000) + 3, bar_->PixelOf(1200) - 3), 0);

  // Everything under the cursor's two columns is inverted.
  bar_->SetCursorPosition(100);
  // Only the cursor has moved since the first grab, so this image gives the uninverted colours at
  // frame 2200. The columns x - 1 and x must be inverted, while x + 1 must be unchanged.
  const QImage elsewhere = Grab();
  const int x = bar_->PixelOf(2200);
  for (const int y : {3, RowMiddle(1), band + 3, BandY()}) {
    EXPECT_EQ(shown.pixel(x, y), Inverse(elsewhere.pixel(x, y))) << y;
    EXPECT_EQ(shown.pixel(x - 1, y), Inverse(elsewhere.pixel(x - 1, y))) << y;
    EXPECT_EQ(shown.pixel(x + 1, y), elsewhere.pixel(x + 1, y)) << y;
  }
  // The marker at the cursor takes column 1 (right of the inverted columns).
  bar_->SetCursorPosition(2000);
  // The icon begins 10 pixels left of its frame, so 3 pixels right of the frame is icon column 13.
  // The mouse still hovers at 1500, so this state comes from the cursor alone.
  EXPECT_EQ(Grab().pixel(bar_->PixelOf(2000) + 3, bar_->Geometry().MarkerBandTop() + 12), SpritePixel(307, 1, 13));
}

// A range's half-transparent blue over a colour, as the bar blends it.
QRgb UnderRange(QRgb colour) {
  // The weights 128 and 127 add up to 255, and the shifts divide by 255 with rounding, without a
  // division. For 67 over 120, v is 8576 + 15240 + 128 = 23944, and (23944 + 93) >> 8 gives 93.
  // The result has to match the painted pixel exactly, so the rounding matters.
  auto over = [](int source, int destination) {
    const unsigned v = static_cast<unsigned>(source * 128 + destination * 127) + 128;
    return static_cast<int>((v + (v >> 8)) >> 8);
  };
  // Over the file body 120, 137, 150 this yields 93, 143, 180.
  return qRgb(over(67, qRed(colour)), over(149, qGreen(colour)), over(210, qBlue(colour)));
}

TEST_F(SeekBarWidgetTest, HeadAndTailThumbnailsSitInsideTheirFilesAndMissingOnesStayBlack) {
  product_->playerFeatures = {kSeekBarFeatureHeadTailThumbnails};
  ASSERT_EQ(settings_->SetTimelineHeightType(2), S_OK);
  AddFile(0, 0, 1000);
  // The false gives this file a reader without pictures; its boxes are the black ones checked at
  // the end.
  AddFile(0, 1200, 2500, 1.0, false);
  Open(1000);
  std::shared_ptr<QImage> picture;
  // The picture is not there as soon as Open returns, so this polls until the file list hands it
  // out. The event pass after it handles what was queued meanwhile, before the grab.
  ASSERT_TRUE(WaitFor([&] { return files_->GetHeadTailThumbnail(0, 0, 0, picture) == S_OK; }));
  QCoreApplication::processEvents();
  const QImage shown = Grab();
  SaveScreenshot(*bar_);
  // Row 34 high: boxes 29 high and 38 wide, 2 below the row top.
  const int top = bar_->Geometry().RowTop(0) + 2;
  // The head box starts 3 pixels inside the file and the tail box ends 2 pixels before its end.
  // Half of 38 by 29 gives the offsets 19 and 14 used to probe the middles.
  const int headLeft = bar_->PixelOf(0) + 3;
  const int tailRight = bar_->PixelOf(1000) - 2;
  auto greenish = [](QRgb colour) { return qGreen(colour) > 150 && qRed(colour) < 110 && qBlue(colour) < 110; };
  // The middle of each picture is the green bar of the test picture.
  EXPECT_TRUE(greenish(shown.pixel(headLeft + 19, top + 14)));
  EXPECT_TRUE(greenish(shown.pixel(tailRight - 19, top + 14)));
  // One pixel left of the head box is still file body, so the box does not reach the file's edge.
  EXPECT_EQ(shown.pixel(headLeft - 1, top + 14), qRgb(120, 137, 150));
  // The file whose reader has no pictures keeps black boxes.
  EXPECT_EQ(shown.pixel(bar_->PixelOf(1200) + 3 + 19, top + 14), qRgb(0, 0, 0));
  EXPECT_EQ(shown.pixel(bar_->PixelOf(2500) - 2 - 19, top + 14), qRgb(0, 0, 0));
}

TEST_F(SeekBarWidgetTest, ImageOverlaysShowAsBarsUnderTheirRanges) {
  product_->playerFeatures = {kSeekBarFeatureImageOverlays};
  const auto reader = AddFile(0, 0, 3000);
  // The first two ranges below lie within one overlay each, 100 to 400 in the first and 1100 to
  // 1400 in the second. The third, 2000 to 2300, touches neither and must show no bar.
  reader->AddOverlay(0, 600, platform::ComPtr<IRovaImageOverlay>(new FixedOverlay(L"/stills/a.png", 1)).Get(), 1);
  reader->AddOverlay(1000, 1600, platform::ComPtr<IRovaImageOverlay>(new FixedOverlay(L"/stills/b.png", 0)).Get(), 2);
  Open(1000);
  AddRange(0, 100, 400);
  AddRange(0, 1100, 1400);
  AddRange(0, 2000, 2300);
  const QImage shown = Grab();
  // Bars 4 high, their bottom 21 below the row top.
  const int bar = bar_->Geometry().RowTop(0) + 18;
  EXPECT_EQ(shown.pixel(bar_->PixelOf(250), bar), UnderRange(qRgb(101, 211, 89)));
  // The second overlay, built with 0 instead of 1, is expected as a darker bar.
  EXPECT_EQ(shown.pixel(bar_->PixelOf(1250), bar), UnderRange(qRgb(36, 74, 32)));
  EXPECT_EQ(shown.pixel(bar_->PixelOf(2150), bar), UnderRange(qRgb(120, 137, 150)));
  // Three pixels higher is above the bar, so the range covers plain file body there.
  EXPECT_EQ(shown.pixel(bar_->PixelOf(250), bar - 3), UnderRange(qRgb(120, 137, 150)));
}

TEST_F(SeekBarWidgetTest, ATrackIsHitOnlyWhereOneOfItsFilesCoversTheFrame) {
  AddFile(0, 0, 1000);
  AddFile(1, 1500, 3000);
  Open(1000);
  // Starting at -1 makes sure that the values checked after the first hit were written by the
  // call.
  INT track = -1, top = -1;
  EXPECT_EQ(bar_->HitTestTrack(POINT{bar_->PixelOf(500), RowMiddle(0)}, &track, &top),
            bar_->FrameAt(bar_->PixelOf(500)));
  EXPECT_EQ(track, 0);
  EXPECT_EQ(top, bar_->Geometry().RowTop(0));
  EXPECT_EQ(bar_->HitTestTrack(POINT{bar_->PixelOf(2000), RowMiddle(1)}, &track, &top),
            bar_->FrameAt(bar_->PixelOf(2000)));
  EXPECT_EQ(track, 1);
  // Frame 500 is on track 1's row, but that track's file begins at 1500, so the result is -1. The
  // next two points miss by height: one is above the rows, the other in the marker band.
  EXPECT_EQ(bar_->HitTestTrack(POINT{bar_->PixelOf(500), RowMiddle(1)}, &track, &top), -1);
  EXPECT_EQ(bar_->HitTestTrack(POINT{bar_->PixelOf(500), 5}, &track, &top), -1);
  EXPECT_EQ(bar_->HitTestTrack(POINT{bar_->PixelOf(500), BandY()}, &track, &top), -1);
}

TEST_F(SeekBarWidgetTest, ClicksMoveTheCursorAndPickMarkers) {
  AddFile(0, 0, 3000);
  Open(1000);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 10, 0, 1500, L"", 1, 16), S_OK);
  // 500 is a pixel here, not a frame, so the expected cursor is FrameAt(500).
  QTest::mouseClick(bar_, Qt::LeftButton, {}, QPoint(500, RowMiddle(0)));
  EXPECT_EQ(bar_->GetCursor(), bar_->FrameAt(500));
  ASSERT_FALSE(notices_.empty());
  EXPECT_EQ(notices_.back().code, SeekBarNotify_CursorMoved);
  EXPECT_EQ(notices_.back().value, bar_->FrameAt(500));
  notices_.clear();
  // Four pixels off the frame is still on the sprite. The notice carries the marker's own 1500,
  // not the frame under the mouse, and it is the only notice, so no cursor move is reported with
  // it.
  QTest::mouseClick(bar_, Qt::LeftButton, {}, At(1500, BandY()) + QPoint(4, 0));
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].code, SeekBarNotify_MarkerClicked);
  EXPECT_EQ(notices_[0].value, 1500);

  // A cleared bar shows nothing to click.
  EXPECT_TRUE(SUCCEEDED(bar_->ClearContent()));
  // Emptied after ClearContent, so that only notices caused by the click count.
  notices_.clear();
  QTest::mouseClick(bar_, Qt::LeftButton, {}, QPoint(500, RowMiddle(0)));
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(bar_->GetViewLength(), 0);
}

TEST_F(SeekBarWidgetTest, AnEdgeDragStopsAtItsNeighboursAndLeavesOneUndoStep) {
  const auto reader = AddFile(0, 0, 3000);
  Open(1000);
  AddRange(0, 100, 400);
  AddRange(0, 600, 900);
  AddRange(0, 1200, 1500);
  // Taken after the ranges were added, so the steps counted below come from the drags.
  const std::size_t undo = UndoCount();
  // One pixel beside the IN at 600 must still grab that edge.
  QTest::mousePress(bar_, Qt::LeftButton, {}, At(600, RowMiddle(0)) + QPoint(1, 0));
  EXPECT_GE(reader->Cleared(), 1);
  // Both moves go beyond the previous range's OUT at 400, so the IN is held at 400. Two moves and
  // a release still make one undo step.
  QTest::mouseMove(bar_, At(300, RowMiddle(0)));
  QTest::mouseMove(bar_, At(150, RowMiddle(0)));
  QTest::mouseRelease(bar_, Qt::LeftButton, {}, At(150, RowMiddle(0)));
  EXPECT_EQ(Ranges(0), (Frames{{100, 400}, {400, 900}, {1200, 1500}}));
  EXPECT_EQ(UndoCount(), undo + 1);
  ASSERT_GE(notices_.size(), 3u);
  EXPECT_EQ(notices_.front().code, SeekBarNotify_DragStarted);
  EXPECT_EQ(notices_[1].code, SeekBarNotify_InMoved);
  EXPECT_EQ(notices_.back().code, SeekBarNotify_DragEnded);

  // The OUT edge stops at the next IN.
  notices_.clear();
  QTest::mousePress(bar_, Qt::LeftButton, {}, At(900, RowMiddle(0)));
  QTest::mouseMove(bar_, At(2000, RowMiddle(0)));
  QTest::mouseRelease(bar_, Qt::LeftButton, {}, At(2000, RowMiddle(0)));
  EXPECT_EQ(Ranges(0), (Frames{{100, 400}, {400, 1200}, {1200, 1500}}));
  EXPECT_EQ(notices_[1].code, SeekBarNotify_OutMoved);
  EXPECT_EQ(notices_[1].value, 1200);
  EXPECT_EQ(UndoCount(), undo + 2);

  // A release where the edge was grabbed still records the drag.
  QTest::mouseClick(bar_, Qt::LeftButton, {}, At(1500, RowMiddle(0)));
  EXPECT_EQ(Ranges(0), (Frames{{100, 400}, {400, 1200}, {1200, 1500}}));
  EXPECT_EQ(UndoCount(), undo + 3);
  // The first undo takes back the click that changed nothing, the second returns the OUT from 1200
  // to 900. The IN drag to 400 remains.
  EXPECT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_EQ(model_->commandManager->Undo(), S_OK);
  EXPECT_EQ(Ranges(0), (Frames{{100, 400}, {400, 900}, {1200, 1500}}));
}

TEST_F(SeekBarWidgetTest, CtrlWheelAndTheContextMenuGoToTheParent) {
  AddFile(0, 0, 3000);
  Open(1000);
  const QPoint local(300, RowMiddle(0));
  // Without Ctrl the wheel must not produce a zoom step; this event differs from the next in
  // modifier and direction.
  QWheelEvent plain(local, bar_->mapToGlobal(local), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar_, &plain);
  EXPECT_TRUE(ParentMessages(WM_SEEKBAR_ZOOM_STEP).empty());
  QWheelEvent zoom(local, bar_->mapToGlobal(local), {}, QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(bar_, &zoom);
  const auto steps = ParentMessages(WM_SEEKBAR_ZOOM_STEP);
  ASSERT_EQ(steps.size(), 1u);
  // The high word holds the wheel delta and the low word the key flags. The delta is signed, so it
  // goes through int16_t: 0xFF88 reads as -120.
  EXPECT_EQ(static_cast<std::int16_t>(steps[0].wParam >> 16), -120);
  EXPECT_EQ(steps[0].wParam & 0xFFFF, MK_CONTROL);
  const QPoint global = bar_->mapToGlobal(local);
  // Screen coordinates are packed as signed 16-bit halves, x low and y high, so positions left of
  // or above the primary screen keep their sign.
  EXPECT_EQ(static_cast<std::int16_t>(steps[0].lParam & 0xFFFF), global.x());
  EXPECT_EQ(static_cast<std::int16_t>(steps[0].lParam >> 16), global.y());

  QContextMenuEvent menu(QContextMenuEvent::Mouse, local, global);
  QApplication::sendEvent(bar_, &menu);
  const auto menus = ParentMessages(WM_SEEKBAR_CONTEXT_MENU);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].wParam, reinterpret_cast<WPARAM>(platform::ui::HandleOf(bar_)));
  EXPECT_EQ(static_cast<std::int16_t>(menus[0].lParam & 0xFFFF), global.x());
}

TEST_F(SeekBarWidgetTest, ReadyNoticesRepaintOnlyASpanThatCanBeSeen) {
  AddFile(0, 0, 3000);
  Open(1000);
  bar_->SetCursorPosition(1200);
  bar_->SetViewLength(300);
  // The first cases use the span 100 to 200, which is hidden only if the view starts beyond 200.
  // The cursor at 1200 and the 300 frame view bring that about.
  ASSERT_GT(bar_->GetViewStart(), 200);
  PaintCounter counter;
  bar_->installEventFilter(&counter);
  // Delivers paints still pending from the zoom, so they are not counted for the first case.
  QCoreApplication::processEvents();
  struct Case {
    UINT message;
    INT first, last;
    bool painted;
  };
  // The view covers 300 frames from here. A span from start + 400 is past its right end, while 100
  // to start + 10 reaches 10 frames into it and must repaint.
  const INT start = static_cast<INT>(bar_->GetViewStart());
  for (const Case& c :
       {Case{WM_WAVEFORM_DATA_READY, 100, 200, false}, Case{WM_HEAD_TAIL_THUMBNAILS_READY, 100, 200, false},
        Case{WM_WAVEFORM_DATA_READY, start + 400, 2999, false}, Case{WM_WAVEFORM_DATA_READY, 100, start + 10, true},
        Case{WM_HEAD_TAIL_THUMBNAILS_READY, start + 100, start + 200, true}}) {
    counter.paints = 0;
    platform::ui::PostMessage(platform::ui::HandleOf(bar_), c.message, static_cast<WPARAM>(c.first),
                              static_cast<LPARAM>(c.last));
    // The first pass delivers the posted message; a repaint it schedules may come only in the
    // second.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints > 0, c.painted) << c.first << " " << c.last;
  }
  bar_->removeEventFilter(&counter);
}

TEST_F(SeekBarWidgetTest, ZoomKeepsTheCursorAndScrollingStaysOnTheTimeline) {
  AddFile(0, 0, 3000);
  Open(1000);
  EXPECT_EQ(bar_->GetViewLength(), 3000);
  // The whole timeline fits into the view, so there is nothing to scroll.
  EXPECT_FALSE(bar_->findChild<QScrollBar*>()->isEnabled());
  bar_->SetCursorPosition(1500);
  const INT before = bar_->PixelOf(1500);
  bar_->SetViewLength(300);
  // The view starts on a whole frame, so the cursor may shift slightly; 2 pixels are allowed.
  EXPECT_LE(std::abs(bar_->PixelOf(1500) - before), 2);
  QScrollBar* scroll = bar_->findChild<QScrollBar*>();
  ASSERT_TRUE(scroll->isEnabled());
  // The scroll bar counts in thousandths of a page: with 300 frames shown, a view start of 2700 is
  // the value 9000.
  EXPECT_EQ(scroll->value(), 1000 * bar_->GetViewStart() / 300);
  // Past the right end the cursor lands two thirds in, past the left one a third.
  bar_->SetCursorPosition(bar_->GetViewStart() + 400);
  EXPECT_EQ(bar_->GetCursor() - bar_->GetViewStart(), 200);
  bar_->SetCursorPosition(bar_->GetViewStart() - 50);
  EXPECT_EQ(bar_->GetCursor() - bar_->GetViewStart(), 100);
  EXPECT_EQ(scroll->value(), 1000 * bar_->GetViewStart() / 300);
  scroll->setValue(scroll->maximum());
  // The last page of 3000 frames begins at 3000 - 300 = 2700.
  EXPECT_EQ(bar_->GetViewStart(), 2700);
  scroll->setValue(0);
  EXPECT_EQ(bar_->GetViewStart(), 0);
  // A drag past the left end scrolls by a tenth of a page.
  scroll->setValue(500);
  const INT64 start = bar_->GetViewStart();
  QTest::mousePress(bar_, Qt::LeftButton, {}, QPoint(300, RowMiddle(0)));
  QTest::mouseMove(bar_, QPoint(-5, RowMiddle(0)));
  EXPECT_EQ(bar_->GetViewStart(), start - 300 * 100 / 1000);
  // The mouse is outside the widget at x = -5, so the cursor is held at the first visible frame.
  EXPECT_EQ(bar_->GetCursor(), bar_->GetViewStart());
  QTest::mouseRelease(bar_, Qt::LeftButton, {}, QPoint(-5, RowMiddle(0)));
}

TEST_F(SeekBarWidgetTest, WaveformRowsCountInTheHeightOnlyWhenShownUnderTheTracks) {
  AddFile(0, 0, 3000);
  AddFile(1, 0, 3000);
  Open(1000);
  // Taken from the style because the scroll bar's thickness varies between styles and is part of
  // the required height.
  const int scroll = bar_->findChild<QScrollBar*>()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  struct Case {
    bool feature;
    INT showType, heightType, rows, waveform;
  };
  // Waveform rows add height only with the feature present and show type 2; the height type then
  // picks 10, 18 or 54.
  for (const Case& c : {Case{false, 2, 1, 23, 0}, Case{true, 1, 1, 23, 0}, Case{true, 2, 1, 23, 18},
                        Case{true, 2, 4, 23, 54}, Case{true, 2, 0, 23, 10}}) {
    // Features and settings change after Open here, so the heights must follow without binding the
    // content again.
    product_->playerFeatures = c.feature ? std::set<INT>{kSeekBarFeatureWaveform} : std::set<INT>{};
    ASSERT_EQ(settings_->SetWaveformShowType(c.showType), S_OK);
    ASSERT_EQ(settings_->SetWaveformHeightType(c.heightType), S_OK);
    EXPECT_EQ(bar_->GetWaveformRowHeight(), c.waveform);
    // Two tracks, each with its row and two waveform rows. With a waveform height of 18 that is 2
    // * (23 + 36) + 48 = 166 plus the scroll bar.
    EXPECT_EQ(bar_->GetRequiredHeight(), 2 * (c.rows + 2 * c.waveform) + 27 + 21 + scroll);
  }
  ASSERT_EQ(settings_->SetTimelineHeightType(3), S_OK);
  // Twice the 23 of the cases above.
  EXPECT_EQ(bar_->GetTrackRowHeight(), 46);
}

TEST_F(SeekBarWidgetTest, JumpsVisitMarkersFileEdgesAndRangeEdges) {
  AddFile(0, 0, 1000);
  AddFile(0, 1000, 3000);
  Open(1000);
  AddRange(0, 250, 400);
  ASSERT_EQ(markers_->AddMarker(JOV_MARKER_TYPE_USER, 10, 0, 700, L"", 1, 16), S_OK);
  std::vector<INT> forward{0};
  while (forward.back() < 2999) forward.push_back(bar_->GetNextMarkPosition(forward.back()));
  // Frame 1000 ends one file and starts the next but is visited once. The last stop is 2999,
  // because the file's end at 3000 is exclusive.
  EXPECT_EQ(forward, (std::vector<INT>{0, 250, 400, 700, 1000, 2999}));
  EXPECT_EQ(bar_->GetPrevMarkPosition(700), 400);
  // With no mark before it, the first frame is its own result.
  EXPECT_EQ(bar_->GetPrevMarkPosition(0), 0);
}

}  // namespace
