/*
 * Exercises a track window from the choice of its renderer to its close. The choice tests call
 * CreateTrackRenderer directly with fake creators that write down what they were asked for. Most
 * window tests build a window over such fakes, queue frames and wait on an event that is signalled
 * once the frame has been dealt with, then compare what the counting renderer was handed. Because
 * drawing is awaited through that event, the renderer's records are guarded by a mutex and read as
 * copies. Two tests use the library's own renderers instead and look at the presented picture and
 * the host adapter's journal.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "RovaTool/frames/CRovaSystemMemoryVideoFrame.h"
#include "RovaTool/preview/CTrackWnd.h"
#include "RovaTool/records/CRovaImageOverlay.h"
#include "RovaTool/records/CRovaVideoInfo.h"
#include "RovaTool/renderers/CRovaRendererModes.h"
#include "platform/gfx/HostAdapter.h"
#include "platform/ui/InputMessage.h"
#include "support/MessageRecorder.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/ThreadNames.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// Counts what it is asked to draw; a draw after the window was closed is
// counted apart.
class CountingRenderer final : public CRovaRendererModes {
 public:
  CountingRenderer() : CRovaRendererModes(0, 0) {}

  HRESULT RenderFrame(IRovaVideoFrame* frame, UINT, UINT) noexcept override {
    std::lock_guard lock(mutex_);
    // Only the address is kept, without a reference, and a null frame is recorded too. A test that
    // compares addresses has to keep its frames alive itself.
    drawn_.push_back(frame);
    if (closed_) ++late_;
    return S_OK;
  }

  // Takes the same mutex as RenderFrame, so each draw falls clearly before or after the mark and
  // only those after it count as late.
  void MarkClosed() {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  std::vector<IRovaVideoFrame*> Drawn() {
    std::lock_guard lock(mutex_);
    return drawn_;
  }
  int Late() {
    std::lock_guard lock(mutex_);
    return late_;
  }

 private:
  std::mutex mutex_;
  std::vector<IRovaVideoFrame*> drawn_;
  bool closed_ = false;
  int late_ = 0;
};

struct Made {
  std::string renderer;
  INT code;
};

// Creators that record which renderer was asked for with which code and
// answer with a counting renderer, or fail where told.
struct FakeCreators {
  std::vector<Made> made;
  bool d3d11Fails = false;
  bool dxva2Fails = false;
  bool genericFails = false;
  // Set only when a creator succeeds, so after a fallback it is the renderer that was really
  // handed out. Its reference lets a test read the counts even after the window has let go of the
  // renderer.
  ComPtr<CountingRenderer> last;

  // The request is recorded before the failure is answered, so a refused renderer still shows up
  // in made and the order of attempts can be checked. On success QueryInterface gives the caller a
  // reference of its own beside the one in last.
  HRESULT Answer(IRovaRenderer** out, bool fails, const std::string& name, INT code) {
    made.push_back({name, code});
    if (fails) return E_FAIL;
    last = ComPtr<CountingRenderer>(new CountingRenderer);
    return last->QueryInterface(IID_IRovaRenderer, reinterpret_cast<void**>(out));
  }

  // The creators capture this, so the FakeCreators object must stay in place and outlive whatever
  // holds them; the tests declare it before the window for that reason.
  TrackRendererCreators Creators() {
    return {[this](IRovaRenderer** out, IRovaLogger*, ID3D11Device*, HWND, IRovaVideoInfo*, INT code, INT, INT) {
              return Answer(out, d3d11Fails, "D3D11", code);
            },
            [this](IRovaRenderer** out, IRovaLogger*, HWND, IRovaVideoInfo*, INT code, INT, INT) {
              return Answer(out, dxva2Fails, "DXVA2", code);
            },
            [this](IRovaRenderer** out, IRovaLogger*, HWND, IRovaVideoInfo*, INT) {
              // The generic creator is handed no code, and -1 records that.
              return Answer(out, genericFails, "D3D9", -1);
            }};
  }
};

ComPtr<IRovaVideoInfo> TrackFormat() {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CRovaVideoInfo::Create(format.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_NV12), S_OK);
  format->SetSize(RovaMakePair(64, 48));
  format->SetFrameRate(RovaMakePair(25, 1));
  format->SetFieldOrder(2);
  return format;
}

ComPtr<IRovaVideoFrame> Frame() {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CRovaSystemMemoryVideoFrame::Create(frame.ReleaseAndGetAddressOf(), TrackFormat().Get(), nullptr), S_OK);
  return frame;
}

TEST(TrackRendererChoice, CodesChooseTheRendererAndItsCode) {
  const struct {
    INT code;
    std::vector<std::string> renderers;
    // The code the creator must receive, which is the asked code with bits 8 to 15 cleared: 0x10A
    // arrives as 10, and 0x1FF05 as 0x10005, since bit 16 stays. For code 0 the expected -1 is the
    // fake's mark for the generic renderer.
    INT handedCode;
  } cases[] = {{0, {"D3D9"}, -1},     {0x10A, {"DXVA2"}, 10},        {10, {"D3D11"}, 10},  {9, {"D3D11"}, 9},
               {0x105, {"DXVA2"}, 5}, {0x1FF05, {"DXVA2"}, 0x10005}, {0x101, {"DXVA2"}, 1}};
  for (const auto& c : cases) {
    FakeCreators fakes;
    ComPtr<IRovaRenderer> renderer;
    ASSERT_EQ(CreateTrackRenderer(fakes.Creators(), CRovaLog(), {nullptr, nullptr, TrackFormat().Get(), c.code, 0, 0},
                                  renderer.ReleaseAndGetAddressOf()),
              S_OK);
    // One entry means that the chosen creator was asked once and no other was tried beside it.
    ASSERT_EQ(fakes.made.size(), 1u) << c.code;
    EXPECT_EQ(fakes.made[0].renderer, c.renderers[0]) << c.code;
    EXPECT_EQ(fakes.made[0].code, c.handedCode) << c.code;
  }
}

// Either DXVA renderer falls back straight to the generic one, never to the other DXVA renderer.
// The last two cases differ in their log text: a generic renderer failing as the fallback is
// logged with a small "generic", one chosen directly by code 0 with "Generic".
TEST(TrackRendererChoice, FailingRenderersFallBackToTheGenericOne) {
  const struct {
    const char* name;
    INT code;
    bool d3d11Fails, dxva2Fails, genericFails;
    HRESULT result;
    std::vector<std::string> tried;
    const wchar_t* line;
  } cases[] = {
      {"D3D11 fails",
       10,
       true,
       false,
       false,
       S_OK,
       {"D3D11", "D3D9"},
       L"create DXVA renderer failed. try to create generic D3D9 renderer"},
      {"DXVA2 fails",
       0x109,
       false,
       true,
       false,
       S_OK,
       {"DXVA2", "D3D9"},
       L"create DXVA renderer failed. try to create generic D3D9 renderer"},
      {"both fail", 10, true, false, true, E_FAIL, {"D3D11", "D3D9"}, L"create generic D3D9 renderer failed"},
      {"generic fails", 0, false, false, true, E_FAIL, {"D3D9"}, L"create Generic D3D9 renderer failed"},
  };
  for (const auto& c : cases) {
    FakeCreators fakes;
    fakes.d3d11Fails = c.d3d11Fails;
    fakes.dxva2Fails = c.dxva2Fails;
    fakes.genericFails = c.genericFails;
    const auto logger = RecordingLogger::Create();
    ComPtr<IRovaRenderer> renderer;
    EXPECT_EQ(
        CreateTrackRenderer(fakes.Creators(), CRovaLog(logger.Get()),
                            {nullptr, nullptr, TrackFormat().Get(), c.code, 0, 0}, renderer.ReleaseAndGetAddressOf()),
        c.result)
        << c.name;
    std::vector<std::string> tried;
    for (const Made& made : fakes.made) tried.push_back(made.renderer);
    EXPECT_EQ(tried, c.tried) << c.name;
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, c.line)) << c.name;
  }
  // Without a Direct3D 11 renderer to make, the generic one is made.
  FakeCreators fakes;
  TrackRendererCreators withoutD3D11 = fakes.Creators();
  // An empty creator counts as a renderer that can't be made. Nothing is recorded for it, so the
  // single entry checked below is the generic one.
  withoutD3D11.d3d11 = nullptr;
  ComPtr<IRovaRenderer> renderer;
  EXPECT_EQ(CreateTrackRenderer(withoutD3D11, CRovaLog(), {nullptr, nullptr, TrackFormat().Get(), 10, 0, 0},
                                renderer.ReleaseAndGetAddressOf()),
            S_OK);
  ASSERT_EQ(fakes.made.size(), 1u);
  EXPECT_EQ(fakes.made[0].renderer, "D3D9");
}

// Members are destroyed in reverse order, so the window goes before the parent widget it was
// registered in. Keep the window declared last.
struct Track {
  std::unique_ptr<QWidget> parent;
  std::unique_ptr<CTrackWnd> window;
};

// The default code 10 asks for the D3D11 creator, so setting d3d11Fails beforehand yields a window
// that runs on the fallback. The window keeps using the creators of fakes, which must outlive the
// returned track.
Track MakeTrack(FakeCreators& fakes, INT code = 10) {
  Track track{std::make_unique<QWidget>(), std::make_unique<CTrackWnd>(nullptr, fakes.Creators())};
  track.parent->resize(200, 150);
  track.parent->show();
  EXPECT_EQ(track.window->RegisterWindowClass(platform::ui::HandleOf(track.parent.get()), TrackFormat().Get(), nullptr,
                                              code, 0, 0),
            S_OK);
  return track;
}

TEST(TrackWnd, EveryQueuedFrameIsDrawnOnce) {
  FakeCreators fakes;
  Track track = MakeTrack(fakes);
  platform::Event done(platform::Event::ResetMode::Automatic);
  // Holding all the frames keeps their addresses distinct; a freed frame's address could be reused
  // and make two draws look alike.
  std::vector<ComPtr<IRovaVideoFrame>> frames;
  for (int k = 0; k < 1000; ++k) {
    frames.push_back(Frame());
    ASSERT_EQ(track.window->QueueFrame(frames.back().Get(), 0, 0, &done), S_OK);
    // Waiting for each frame before queueing the next fixes the order of the draws. The event
    // resets itself on a successful wait, so every round needs a signal of its own.
    ASSERT_EQ(done.Wait(10000), WAIT_OBJECT_0) << k;
  }
  const std::vector<IRovaVideoFrame*> drawn = fakes.last->Drawn();
  ASSERT_EQ(drawn.size(), frames.size());
  for (std::size_t k = 0; k < frames.size(); ++k) EXPECT_EQ(drawn[k], frames[k].Get()) << k;
}

// The value under key 1001 decides: 0 makes the window hand the renderer a null frame, while 1 or
// a missing key lets the frame itself through.
TEST(TrackWnd, HiddenTrackFramesAreDrawnBlack) {
  FakeCreators fakes;
  Track track = MakeTrack(fakes);
  platform::Event done(platform::Event::ResetMode::Automatic);
  const struct {
    const char* name;
    bool setKey;
    UINT64 value;
    bool drawn;
  } cases[] = {{"hidden", true, 0, false}, {"current", true, 1, true}, {"without the key", false, 0, true}};
  for (const auto& c : cases) {
    const ComPtr<IRovaVideoFrame> frame = Frame();
    if (c.setKey) {
      ComPtr<IRovaUserData> userData;
      ASSERT_EQ(frame->GetUserData(userData.ReleaseAndGetAddressOf()), S_OK);
      ASSERT_EQ(userData->SetValue(1001, c.value), S_OK);
    }
    ASSERT_EQ(track.window->QueueFrame(frame.Get(), 0, 0, &done), S_OK);
    ASSERT_EQ(done.Wait(10000), WAIT_OBJECT_0);
    // The wait above has ended, and no other frame is queued, so the last record belongs to this
    // case's frame.
    EXPECT_EQ(fakes.last->Drawn().back(), c.drawn ? frame.Get() : nullptr) << c.name;
  }
}

TEST(TrackWnd, MouseInputReachesTheParentInItsCoordinates) {
  std::vector<RecordedMessage> log;
  MessageRecorder parent(log);
  parent.resize(200, 150);
  parent.show();
  FakeCreators fakes;
  CTrackWnd window(nullptr, fakes.Creators());
  ASSERT_EQ(window.RegisterWindowClass(parent.Handle(), TrackFormat().Get(), nullptr, 0, 0, 0), S_OK);
  QWidget* track = platform::ui::WidgetOf(window.Handle());
  ASSERT_TRUE(track);
  // The offset makes the two coordinate systems differ: a click at (5, 7) in the track is (35, 47)
  // in the parent. With the track at the origin, unconverted coordinates would pass as well.
  track->setGeometry(30, 40, 100, 80);
  QTest::mouseClick(track, Qt::LeftButton, Qt::NoModifier, QPoint(5, 7));
  QCoreApplication::processEvents();
  std::vector<UINT> messages;
  for (const RecordedMessage& message : log) {
    messages.push_back(message.message);
    if (message.message == WM_LBUTTONDOWN) {
      // The low 16 bits of lParam hold x, 30 + 5 = 35, and the next 16 hold y, 40 + 7 = 47.
      EXPECT_EQ(message.lParam & 0xffff, 35);
      EXPECT_EQ((message.lParam >> 16) & 0xffff, 47);
      EXPECT_EQ(message.wParam & MK_LBUTTON, MK_LBUTTON);
    }
  }
  // Looked up separately because the checks inside the loop would pass silently if no button
  // message had arrived.
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LBUTTONDOWN), messages.end());
  EXPECT_NE(std::find(messages.begin(), messages.end(), WM_LBUTTONUP), messages.end());
}

TEST(TrackWnd, LibraryRenderersDrawIntoTheTrackWindow) {
  const platform::gfx::ScopedHostAdapter adapter({});
  QWidget parent;
  parent.resize(200, 150);
  parent.show();
  const auto logger = RecordingLogger::Create();
  CTrackWnd window(logger.Get(), LibraryRendererCreators());
  ASSERT_EQ(window.RegisterWindowClass(platform::ui::HandleOf(&parent), TrackFormat().Get(), nullptr, 0x101, 0, 0),
            S_OK);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"create D3D9/DXVA2 renderer"));
  QWidget* track = platform::ui::WidgetOf(window.Handle());
  ASSERT_TRUE(track);
  track->resize(64, 48);
  QCoreApplication::processEvents();
  platform::Event done(platform::Event::ResetMode::Automatic);
  // A null frame is accepted like any other: it is drawn, and the event is signalled.
  ASSERT_EQ(window.QueueFrame(nullptr, 0, 0, &done), S_OK);
  ASSERT_EQ(done.Wait(10000), WAIT_OBJECT_0);
  EXPECT_FALSE(static_cast<platform::gfx::PresentTarget*>(track)->LastPresented().isNull());
  EXPECT_EQ(platform::gfx::TakeHostAdapterJournal().blits.size(), 1u);
}

// Code 10 makes the Direct3D 11 renderer, which draws through the video
// processor; a preview on no display makes it fail its HDR test, and the
// track window falls back to the generic renderer.
TEST(TrackWnd, Direct3D11RendererOrItsFallBackDrawsIntoTheTrackWindow) {
  const struct {
    const char* name;
    QPoint place;
    bool fallsBack;
  } cases[] = {{"on a display", QPoint(0, 0), false}, {"on no display", QPoint(-30000, -30000), true}};
  for (const auto& c : cases) {
    const platform::gfx::ScopedHostAdapter adapter({});
    QWidget parent;
    parent.move(c.place);
    parent.resize(200, 150);
    parent.show();
    // Lets the move and the show take effect before the renderer is made, since its creation
    // depends on whether the parent is on a display.
    QCoreApplication::processEvents();
    const auto logger = RecordingLogger::Create();
    CTrackWnd window(logger.Get(), LibraryRendererCreators());
    ASSERT_EQ(window.RegisterWindowClass(platform::ui::HandleOf(&parent), TrackFormat().Get(), nullptr, 10, 0, 0), S_OK)
        << c.name;
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"create D3D11/DXVA-HD renderer")) << c.name;
    // Compared with fallsBack rather than just expected, so the case on a display also proves that
    // no fallback was logged.
    EXPECT_EQ(logger->Contains(RecordingLogger::Level::Error,
                               L"create DXVA renderer failed. try to create generic D3D9 renderer"),
              c.fallsBack)
        << c.name;
    QWidget* track = platform::ui::WidgetOf(window.Handle());
    ASSERT_TRUE(track);
    track->resize(64, 48);
    QCoreApplication::processEvents();
    // Empties the journal, so the count below covers only what is drawn from here on.
    platform::gfx::TakeHostAdapterJournal();
    platform::Event done(platform::Event::ResetMode::Automatic);
    ASSERT_EQ(window.QueueFrame(nullptr, 0, 0, &done), S_OK);
    ASSERT_EQ(done.Wait(10000), WAIT_OBJECT_0);
    const QImage shown = static_cast<platform::gfx::PresentTarget*>(track)->LastPresented();
    ASSERT_FALSE(shown.isNull()) << c.name;
    // The mask drops the alpha byte, leaving the colour; a null frame has to come out black at the
    // centre with either renderer.
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xffffff, 0u) << c.name;
    EXPECT_EQ(platform::gfx::TakeHostAdapterJournal().videoBlits.size(), c.fallsBack ? 0u : 1u) << c.name;
  }
}

TEST(TrackWnd, RenderThreadRunsOnceTheWindowIsMade) {
  for (int round = 0; round < 20; ++round) {
    FakeCreators fakes;
    const Track track = MakeTrack(fakes);
    // There is no waiting here: the thread must already run under its name when
    // RegisterWindowClass returns. The name has 15 characters, the most Linux keeps for a thread.
    EXPECT_GE(ThreadsNamed("TrackPreviewThr"), 1) << "round " << round;
  }
}

TEST(TrackWnd, CountsLiveWindows) {
  // The count is shared by the whole process, so the test compares with the value it started from
  // instead of zero.
  const LONG before = CTrackWnd::LiveWindows();
  {
    FakeCreators fakes;
    Track first = MakeTrack(fakes);
    Track second = MakeTrack(fakes);
    EXPECT_EQ(CTrackWnd::LiveWindows(), before + 2);
  }
  EXPECT_EQ(CTrackWnd::LiveWindows(), before);
}

// Frames queued from four threads while the window is made with a fallback
// and then closed: nothing is drawn after the close, and no waiter is left
// waiting.
TEST(TrackWnd, QueuedFramesRacingClose) {
  for (int round = 0; round < 200; ++round) {
    FakeCreators fakes;
    fakes.d3d11Fails = true;
    Track track = MakeTrack(fakes);
    // A reference of the test's own, so that draws can still be counted after the close. With
    // D3D11 failing, this is the renderer made by the fallback.
    ComPtr<CountingRenderer> renderer = fakes.last;
    std::atomic<bool> stop{false};
    std::atomic<int> stuck{0};
    std::atomic<int> queued{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        // Each thread has its own event and waits on it before queueing again, so no thread can
        // consume a signal meant for another.
        platform::Event done(platform::Event::ResetMode::Automatic);
        const ComPtr<IRovaVideoFrame> frame = Frame();
        while (!stop.load()) {
          (void)track.window->QueueFrame(frame.Get(), 0, 0, &done);
          // The result of QueueFrame is ignored because the rule holds either way: even a frame
          // queued after the close must have its event signalled. A wait that runs out its ten
          // seconds counts as stuck.
          if (done.Wait(10000) != WAIT_OBJECT_0) ++stuck;
          ++queued;
        }
      });
    // Some frames go in before the close and some after it.
    ASSERT_TRUE(WaitFor([&] { return queued.load() >= 4; }));
    track.window->Close();
    // Marked only once Close has returned, so draws that finish while it is still closing are not
    // late; any draw after this point is.
    renderer->MarkClosed();
    const int beforeClose = queued.load();
    ASSERT_TRUE(WaitFor([&] { return queued.load() >= beforeClose + 4; }));
    stop = true;
    // The threads use the window and the local counters, so they are joined before the results are
    // read and the window is destroyed.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(renderer->Late(), 0) << round;
    EXPECT_EQ(stuck.load(), 0) << round;
    track.window.reset();
  }
}

}  // namespace
