/*
 * Drives a real preview window with coloured test renderers and checks its layouts, hit testing,
 * per-track controls, frame pacing, picture after a stop and mouse forwarding. Make hands the
 * preview a renderer factory and a frame source; once StartThread runs, the preview pulls tuples
 * from the source and has the renderers draw, while the test waits on atomic counters. Renderers
 * is the shared state: the factory appends to it, and the source reads draw counts from it to spot
 * a track out of step. Calls that need tracks come after Make, and those that depend on pixel
 * positions after the window is sized.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "RovaTool/frames/CRovaSystemMemoryVideoFrame.h"
#include "RovaTool/preview/CTrackWnd.h"
#include "RovaTool/previewhost/CRovaPreview.h"
#include "RovaTool/records/CRovaVideoInfo.h"
#include "RovaTool/renderers/CRovaRendererModes.h"
#include "platform/gfx/PresentTarget.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogger.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// Indexed by track number modulo four. None of them is black, which lets the stop test tell a
// drawn picture from a cleared one.
const QColor kTrackColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// A renderer that paints its track's colour into its window and counts what
// it drew; it takes a little longer for every later track, so a track that
// ran ahead of the others would show.
class ColourRenderer final : public CRovaRendererModes {
 public:
  ColourRenderer(HWND window, int track) : CRovaRendererModes(0, 0), window_(window), track_(track) {}

  // The frame is ignored, since the picture depends on the track alone. Track 0 does not wait,
  // track 2 waits 2 ms. The count goes up last, so it stands for finished draws, whether or not
  // presenting succeeded.
  HRESULT RenderFrame(IRovaVideoFrame*, UINT, UINT) noexcept override {
    std::this_thread::sleep_for(std::chrono::milliseconds(track_));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(kTrackColours[track_ % 4]);
    (void)platform::gfx::PresentToWindow(window_, image, false);
    ++drawn;
    return S_OK;
  }

  HWND Window() const { return window_; }

  std::atomic<int> drawn{0};

 private:
  const HWND window_;
  const int track_;
};

// Keeps its own reference to each renderer the factory made, so counts can still be read after the
// preview drops its references. The lock guards the vector, which the factory grows while Drawn
// may read it from another thread.
struct Renderers {
  std::mutex lock;
  std::vector<ComPtr<ColourRenderer>> made;

  // Only the third creator is filled in. It captures this, so the Renderers object must outlive
  // any preview that may still call it.
  TrackRendererCreators Creators() {
    return {nullptr, nullptr, [this](IRovaRenderer** out, IRovaLogger*, HWND window, IRovaVideoInfo*, INT) {
              std::lock_guard hold(lock);
              // The size before the append becomes the track number, so the first window is track
              // 0. The vector is not emptied between previews: a second one created from the same
              // object goes on counting where the first ended.
              made.push_back(ComPtr<ColourRenderer>(new ColourRenderer(window, static_cast<int>(made.size()))));
              // QueryInterface gives the caller a reference of its own, separate from the one kept
              // in the vector.
              return made.back()->QueryInterface(IID_IRovaRenderer, reinterpret_cast<void**>(out));
            }};
  }
  // at() throws for a track without a renderer. GetVideoFrame is noexcept, so there the exception
  // would end the process.
  int Drawn(size_t track) {
    std::lock_guard hold(lock);
    return made.at(track)->drawn;
  }
};

// Makes a new record on each call. 64x36 is itself 16:9, so the pixels are square.
ComPtr<IRovaVideoInfo> Format16By9() {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CRovaVideoInfo::Create(format.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_NV12), S_OK);
  format->SetSize(RovaMakePair(64, 36));
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(16, 9)), S_OK);
  format->SetFrameRate(RovaMakePair(30, 1));
  return format;
}

// Tuples of one frame per track, numbered; each request checks that every
// track drew the tuple before.
class CountingSource final : public IRovaPreviewVideoCallback {
 public:
  CountingSource(Renderers& renderers, int tracks) : renderers_(renderers), tracks_(tracks) {}
  virtual ~CountingSource() = default;

  HRESULT QueryInterface(REFIID, void**) noexcept override { return E_NOINTERFACE; }
  ULONG AddRef() noexcept override { return ++references_; }
  // The decremented value is taken once into a local, because the object may be gone by the time
  // it is returned.
  ULONG Release() noexcept override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetVideoFrame(IRovaVideoFrameTuple** tuple, INT, INT* repeated, void*) noexcept override {
    // At this point given_ still counts the earlier tuples: on the third request it is 2, and each
    // track must have drawn exactly 2. The test is for inequality, so a track that lags is counted
    // as well as one that ran ahead.
    for (int i = 0; i < tracks_; ++i)
      if (renderers_.Drawn(static_cast<size_t>(i)) != given_) ++ranAhead;
    std::vector<ComPtr<IRovaVideoFrame>> frames(static_cast<size_t>(tracks_));
    // Borrowed pointers: frames has to stay alive until the tuple has been created from them.
    std::vector<IRovaVideoFrame*> pointers;
    for (auto& frame : frames) {
      EXPECT_EQ(CRovaSystemMemoryVideoFrame::Create(frame.ReleaseAndGetAddressOf(), Format16By9().Get(), nullptr),
                S_OK);
      pointers.push_back(frame.Get());
    }
    *repeated = 0;
    ++given_;
    return CreateRovaVideoFrameTuple(tuple, tracks_, pointers.data(), nullptr);
  }
  HRESULT FrameShown() noexcept override {
    ++shown;
    return S_OK;
  }

  // Atomic because the test polls it while the preview thread runs; given_ is used only inside
  // GetVideoFrame and can stay a plain int.
  std::atomic<int> shown{0};
  std::atomic<int> ranAhead{0};

 private:
  Renderers& renderers_;
  const int tracks_;
  int given_ = 0;
  // Starts at zero, so the ComPtr that wraps the new object has to add the first reference.
  std::atomic<ULONG> references_{0};
};

class RovaPreviewTest : public ::testing::Test {
 protected:
  // An empty formats list means 16:9 for each track; a list holding nulls is passed on as it is.
  // The HRESULT of creating the windows goes into created rather than being asserted, because some
  // tests expect it to fail.
  void Make(int tracks, std::vector<ComPtr<IRovaVideoInfo>> formats = {}) {
    ASSERT_EQ(CRovaPreview::Create(preview.ReleaseAndGetAddressOf(), 0, logger.Get(), renderers.Creators()), S_OK);
    if (formats.empty()) formats.assign(static_cast<size_t>(tracks), Format16By9());
    formats_ = std::move(formats);
    params.clear();
    // params holds raw pointers, so formats_ must keep the records alive for as long as params is
    // used.
    for (const auto& format : formats_) params.push_back({format.Get(), nullptr});
    source = ComPtr<CountingSource>(new CountingSource(renderers, tracks));
    created = preview->CreatePreviewParentWindow(tracks, params.data(), source.Get(), nullptr);
  }
  // The final 0 leaves the aspect ratio alone, so the window gets exactly this size. Pending Qt
  // events are then handled before anything is measured.
  void Place(INT width, INT height) {
    ASSERT_EQ(preview->SetWindowPosition(0, 0, width, height, 0), S_OK);
    QCoreApplication::processEvents();
  }
  // Expects S_OK, so capacity must cover all tracks; the default of 4 is the most a preview takes.
  // The result is cut to the count reported.
  std::vector<RECT> Rects(INT capacity = 4) {
    std::vector<RECT> rects(static_cast<size_t>(capacity));
    INT count = 0;
    EXPECT_EQ(preview->GetTrackRect(capacity, rects.data(), &count), S_OK);
    rects.resize(static_cast<size_t>(count));
    return rects;
  }
  QWidget& Window() { return *static_cast<CRovaPreview*>(preview.Get())->Window(); }

  ComPtr<RecordingLogger> logger = RecordingLogger::Create();
  // Declared before preview and therefore destroyed after it, since the preview's creators point
  // back into this object.
  Renderers renderers;
  ComPtr<IRovaPreview> preview;
  ComPtr<CountingSource> source;
  std::vector<RovaPreviewTrackParam> params;
  HRESULT created = E_FAIL;

 private:
  std::vector<ComPtr<IRovaVideoInfo>> formats_;
};

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(RovaPreviewTest, LayoutsPlaceTheTrackWindows) {
  // The codes here are a family base of 0, 16 or 32 plus the main track, so 1, 17 and 33 all
  // feature track 1. In "main" the small windows are a fifth of 1280x720, that is 256x144, set 12
  // pixels from the edge and from each other. "split" at 1001x601 halves to 500x300 and drops the
  // odd pixel.
  const struct {
    const char* name;
    INT code;
    INT width, height;
    std::vector<RECT> rects;
  } cases[] = {
      {"main", 1, 1280, 720, {{1012, 12, 1268, 156}, {0, 0, 1280, 720}, {1012, 168, 1268, 312}}},
      {"column", 17, 1000, 600, {{750, 0, 1000, 200}, {0, 0, 750, 600}, {750, 200, 1000, 400}}},
      {"split",
       ROVA_PREVIEW_LAYOUT_EQUAL_SPLIT,
       1001,
       601,
       {{0, 0, 500, 300}, {500, 0, 1000, 300}, {0, 300, 500, 600}}},
      // Only track 1 is shown; the others are hidden.
      {"single", 33, 640, 360, {{0, 0, 0, 0}, {0, 0, 640, 360}, {0, 0, 0, 0}}},
  };
  Make(3);
  ASSERT_EQ(created, S_OK);
  for (const auto& c : cases) {
    Place(c.width, c.height);
    ASSERT_EQ(preview->SetLayout(c.code), S_OK);
    EXPECT_EQ(preview->GetLayout(), c.code);
    const std::vector<RECT> rects = Rects();
    ASSERT_EQ(rects.size(), 3u) << c.name;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(Same(rects[i], c.rects[i])) << c.name << " track " << i;
      QWidget* track = platform::ui::WidgetOf(renderers.made[i]->Window());
      ASSERT_NE(track, nullptr);
      EXPECT_EQ(track->parentWidget(), &Window());
      const bool visible = c.rects[i].right > c.rects[i].left;
      EXPECT_EQ(track->isHidden(), !visible) << c.name << " track " << i;
      if (!visible) continue;
      const QRect placed = track->geometry();
      // RECT excludes its right and bottom edges while QRect built from two points includes them,
      // hence the minus one: 1280x720 ends at (1279, 719).
      EXPECT_EQ(placed,
                QRect(QPoint(c.rects[i].left, c.rects[i].top), QPoint(c.rects[i].right - 1, c.rects[i].bottom - 1)))
          << c.name << " track " << i;
    }
    // The counter runs on across the cases, so the wait is for two more frames than were shown
    // before this start.
    const int shown = source->shown;
    ASSERT_EQ(preview->StartThread(), S_OK);
    EXPECT_TRUE(QTest::qWaitFor([&] { return source->shown >= shown + 2; }, kWaitCapMs)) << c.name;
    QCoreApplication::processEvents();
#if !defined(__SANITIZE_THREAD__)
    // For a person to look at; under the thread sanitizer, encoding a picture
    // this large inside Qt costs a minute of suppressed reports.
    SaveScreenshot(Window(), c.name);
#endif
    ASSERT_EQ(preview->StopThread(), S_OK);
  }
}

// With two tracks, a code naming track 2 or higher falls back to its family base: 35 is 32 + 3 and
// becomes 32, 19 becomes 16. Before any window exists there are no tracks, so 2 becomes 0. The
// call still reports S_OK.
TEST_F(RovaPreviewTest, SetLayoutFallsBackToACodeOfTheFamilyThatExists) {
  ComPtr<IRovaPreview> early;
  ASSERT_EQ(CRovaPreview::Create(early.ReleaseAndGetAddressOf(), 0, nullptr, renderers.Creators()), S_OK);
  EXPECT_EQ(early->SetLayout(2), S_OK);
  EXPECT_EQ(early->GetLayout(), 0);
  Make(2);
  const struct {
    INT asked, kept;
  } cases[] = {{2, 0},
               {1, 1},
               {35, 32},
               {33, 33},
               {7, 0},
               {19, 16},
               {ROVA_PREVIEW_LAYOUT_EQUAL_SPLIT, ROVA_PREVIEW_LAYOUT_EQUAL_SPLIT}};
  for (const auto& c : cases) {
    EXPECT_EQ(preview->SetLayout(c.asked), S_OK);
    EXPECT_EQ(preview->GetLayout(), c.kept) << c.asked;
  }
}

TEST_F(RovaPreviewTest, TrackRectsFollowTheCapacityAndPointsFindTheirTrack) {
  Make(4);
  Place(1280, 720);
  std::vector<RECT> rects(2);
  INT count = 0;
  // Too little room gives S_FALSE, and count is the number of records written, 2, not the number
  // of tracks, 4.
  EXPECT_EQ(preview->GetTrackRect(2, rects.data(), &count), S_FALSE);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(preview->GetTrackRect(4, Rects().data(), nullptr), S_OK);
  INT track = -1;
  ASSERT_EQ(preview->SetLayout(2), S_OK);
  EXPECT_EQ(preview->TrackFromPoint(10, 10, &track), S_OK);
  EXPECT_EQ(track, 2);
  // Track 2 fills the window, but (1100, 20) lies in the small window from (1012, 12) to (1268,
  // 156), which wins over the main one beneath it.
  EXPECT_EQ(preview->TrackFromPoint(1100, 20, &track), S_OK);
  EXPECT_EQ(track, 0);
  ASSERT_EQ(preview->SetLayout(16), S_OK);
  EXPECT_EQ(preview->TrackFromPoint(2000, 10, &track), E_FAIL);
  ASSERT_EQ(preview->SetLayout(35), S_OK);
  EXPECT_EQ(preview->TrackFromPoint(5, 5, &track), S_OK);
  EXPECT_EQ(track, 3);
}

TEST_F(RovaPreviewTest, KeepAspectNarrowsTheWindowToTheFirstTracksRatio) {
  Make(1);
  ASSERT_EQ(preview->SetWindowPosition(0, 0, 1000, 1000, 1), S_OK);
  QCoreApplication::processEvents();
  RECT rect{};
  ASSERT_EQ(preview->GetWindowRect(&rect), S_OK);
  // At 16:9 a width of 1000 allows a height of 562 (562.5 cut down). The 438 rows left over are
  // split evenly, so the picture runs from 219 to 781.
  EXPECT_TRUE(Same(rect, {0, 219, 1000, 781}));
}

TEST_F(RovaPreviewTest, ControlsRefuseTrackIndicesOutsideTheirRange) {
  Make(2);
  ComPtr<IRovaPreviewAspectControl> aspect;
  ComPtr<IRovaPreviewFieldControl> field;
  ComPtr<IRovaPreview3DControl> mode3D;
  ComPtr<IRovaPreviewRotationControl> rotation;
  ASSERT_EQ(preview->QueryInterface(IID_IRovaPreviewAspectControl, aspect.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(preview->QueryInterface(IID_IRovaPreviewFieldControl, field.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(preview->QueryInterface(IID_IRovaPreview3DControl, mode3D.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(preview->QueryInterface(IID_IRovaPreviewRotationControl, rotation.ReleaseAndGetVoidAddress()), S_OK);
  // Every face is the one object.
  ComPtr<IRovaPreview> back;
  ASSERT_EQ(rotation->QueryInterface(IID_IRovaPreview, back.ReleaseAndGetVoidAddress()), S_OK);
  EXPECT_EQ(back.Get(), preview.Get());

  // Index 4 is the first past the four per-track slots. The answer depends on the control: setters
  // give E_FAIL or E_INVALIDARG, and getters give -1 except rotation, which gives 0.
  EXPECT_EQ(aspect->Set(4, 1), E_FAIL);
  EXPECT_EQ(aspect->Get(4), -1);
  EXPECT_EQ(field->SetA(4, 1), E_FAIL);
  EXPECT_EQ(field->SetB(4, 1), E_FAIL);
  EXPECT_EQ(field->GetA(4), -1);
  EXPECT_EQ(field->GetB(4), -1);
  EXPECT_EQ(mode3D->Set(4, 1), E_INVALIDARG);
  EXPECT_EQ(mode3D->Get(4), -1);
  EXPECT_EQ(rotation->Get(4), 0);

  // In range: stored, and passed to the track's renderer.
  EXPECT_EQ(aspect->Set(3, 7), S_OK);
  EXPECT_EQ(aspect->Get(3), 7);
  EXPECT_EQ(field->GetA(0), 10);
  EXPECT_EQ(field->GetB(0), 1);
  EXPECT_EQ(field->SetA(1, 5), S_OK);
  EXPECT_EQ(renderers.made[1]->GetDeinterlaceMode(), 5);
  EXPECT_EQ(rotation->Set(1, 90), S_OK);
  EXPECT_EQ(rotation->Get(1), 90);
  // Only two tracks were made. The aspect control stored a value for index 3 above, whereas the 3D
  // control refuses index 2.
  EXPECT_EQ(mode3D->Set(2, 1), E_INVALIDARG);
}

TEST_F(RovaPreviewTest, TrackParametersWithoutAFormatTakeACopyOfTheFirstFound) {
  Make(2, {nullptr, Format16By9()});
  ASSERT_EQ(created, S_OK);
  ASSERT_NE(params[0].format, nullptr);
  EXPECT_EQ(RovaPairFirst(params[0].format->GetDisplayAspectRatio()), 16);
  EXPECT_EQ(renderers.made.size(), 2u);
  // Creation wrote this pointer into the caller's array, and the caller owns its reference. It
  // must be released before the next Make clears params.
  params[0].format->Release();

  // With no format to copy from, creation still returns S_OK but logs an error and leaves the
  // preview without tracks.
  Make(2, {nullptr, nullptr});
  EXPECT_EQ(created, S_OK);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"no track videoinfo found"));
  EXPECT_EQ(Rects().size(), 0u);

  // Four tracks at most: a fifth record would overrun the per-track state.
  Make(5, std::vector<ComPtr<IRovaVideoInfo>>(5, Format16By9()));
  EXPECT_EQ(created, E_INVALIDARG);
}

TEST_F(RovaPreviewTest, NoTrackGetsATupleBeforeEveryTrackDrewTheOneBefore) {
  Make(3);
  Place(640, 360);
  ASSERT_EQ(preview->SetLayout(ROVA_PREVIEW_LAYOUT_EQUAL_SPLIT), S_OK);
  ASSERT_EQ(preview->StartThread(), S_OK);
  ASSERT_TRUE(QTest::qWaitFor([&] { return source->shown >= 30; }, kWaitCapMs));
  ASSERT_EQ(preview->StopThread(), S_OK);
  EXPECT_EQ(source->ranAhead, 0);
  // Equal counts after the stop show that the thread ended between tuples and not halfway through
  // one.
  const int drawn = renderers.Drawn(0);
  EXPECT_EQ(renderers.Drawn(1), drawn);
  EXPECT_EQ(renderers.Drawn(2), drawn);
}

TEST_F(RovaPreviewTest, StopThreadLeavesThePreviewBlack) {
  Make(2);
  Place(320, 180);
  ASSERT_EQ(preview->SetLayout(ROVA_PREVIEW_LAYOUT_EQUAL_SPLIT), S_OK);
  ASSERT_EQ(preview->StartThread(), S_OK);
  EXPECT_TRUE(QTest::qWaitFor([&] { return source->shown >= 2; }, kWaitCapMs));
  QCoreApplication::processEvents();
  // Checked before the stop, so that the black picture afterwards is proven to be a change.
  EXPECT_NE(Window().grab().toImage().pixelColor(80, 90), QColor(Qt::black));
  ASSERT_EQ(preview->StopThread(), S_OK);
  QCoreApplication::processEvents();
  const QImage shown = Window().grab().toImage();
  SaveScreenshot(Window());
  // Every ninth pixel in both directions is enough to notice a leftover track; a 320x180 picture
  // gives 36 by 20 samples.
  for (int y = 0; y < shown.height(); y += 9)
    for (int x = 0; x < shown.width(); x += 9) ASSERT_EQ(shown.pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
}

TEST_F(RovaPreviewTest, MouseInputReachesTheParentInItsCoordinates) {
  // Declared before the recorder that refers to it, so it is destroyed later.
  std::vector<RecordedMessage> log;
  MessageRecorder parent(log);
  parent.resize(800, 600);
  parent.show();
  Make(1);
  ASSERT_EQ(preview->SetParentWindow(parent.Handle()), S_OK);
  ASSERT_EQ(preview->SetWindowPosition(100, 50, 400, 300, 0), S_OK);
  QCoreApplication::processEvents();
  EXPECT_EQ(Window().parentWidget(), &parent);
  QTest::mouseClick(&Window(), Qt::LeftButton, {}, QPoint(10, 20));
  QCoreApplication::processEvents();
  bool found = false;
  for (const RecordedMessage& message : log)
    if (message.message == WM_LBUTTONDOWN) {
      found = true;
      // The low word holds x and the high word y, in the parent's coordinates: 100 + 10 = 110 and
      // 50 + 20 = 70.
      EXPECT_EQ(message.lParam & 0xFFFF, 110);
      EXPECT_EQ((message.lParam >> 16) & 0xFFFF, 70);
    }
  EXPECT_TRUE(found);
  // A Qt parent deletes its children when destroyed, and this local parent goes before the fixture
  // does, so the preview window must be detached first.
  ASSERT_EQ(preview->SetParentWindow(nullptr), S_OK);
  EXPECT_EQ(Window().parentWidget(), nullptr);
}

}  // namespace
