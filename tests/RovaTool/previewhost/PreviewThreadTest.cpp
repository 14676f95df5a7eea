#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RovaTool/previewhost/CPreviewThread.h"
#include "RovaTool/previewhost/PreviewLayout.h"
#include "support/WaitFor.h"

namespace {

// Hands out tuples numbered 1, 2, 3, ... (the number is the tuple's tag)
// and notes when each was reported shown.
// The frame source is handed over as a plain pointer, never queried, so
// the fake counts references only.
class NumberedSource final : public IRovaPreviewVideoCallback {
 public:
  explicit NumberedSource(INT tracks) : tracks_(tracks) {}
  virtual ~NumberedSource() = default;

  HRESULT QueryInterface(REFIID, void**) noexcept override { return E_NOINTERFACE; }
  ULONG AddRef() noexcept override { return ++references_; }
  ULONG Release() noexcept override {
    const ULONG remaining = --references_;
    if (remaining == 0) delete this;
    return remaining;
  }

  HRESULT GetVideoFrame(IRovaVideoFrameTuple** tuple, INT, INT* repeated, void*) noexcept override {
    *repeated = 0;
    std::vector<IRovaVideoFrame*> none(static_cast<size_t>(tracks_), nullptr);
    HRESULT hr = CreateRovaVideoFrameTuple(tuple, tracks_, none.data(), nullptr);
    if (FAILED(hr)) return hr;
    (*tuple)->SetTag(static_cast<UINT64>(++handedOut));
    std::this_thread::yield();
    return S_OK;
  }
  HRESULT FrameShown() noexcept override {
    shown = handedOut.load();
    return S_OK;
  }

  std::atomic<INT> handedOut{0};
  std::atomic<INT> shown{0};

 private:
  const INT tracks_;
  std::atomic<ULONG> references_{1};
};

// How a track was handed its frame: queued for a thread of its own, or drawn
// on the preview thread.
struct Handed {
  INT track;
  INT inset;
  bool drawnHere;
  friend bool operator==(const Handed&, const Handed&) = default;
};

// Track windows that draw after uneven delays, on threads of their own or
// on the preview thread, and check that no track is handed tuple k + 1
// before every track drew tuple k.
class CheckingTracks {
 public:
  CheckingTracks(INT tracks, NumberedSource* source) : drawn_(static_cast<size_t>(tracks)), source_(source) {
    for (auto& count : drawn_) count = 0;
  }
  ~CheckingTracks() {
    for (auto& thread : threads_) thread.join();
  }

  HRESULT Queue(INT track, INT inset, platform::Event* done) {
    const INT tuple = Feed({track, inset, false});
    std::lock_guard hold(lock_);
    threads_.emplace_back([this, track, tuple, done] {
      Draw(track, tuple);
      done->Set();
    });
    return S_OK;
  }

  void DrawHere(INT track, INT inset) { Draw(track, Feed({track, inset, true})); }

  // The preview thread's own draws and the track threads' ones.
  CPreviewThread Thread() {
    return CPreviewThread([this](INT track, IRovaVideoFrame*, INT, INT inset,
                                 platform::Event* done) { return Queue(track, inset, done); },
                          [this](INT track, IRovaVideoFrame*, INT, INT inset) { DrawHere(track, inset); });
  }

  std::atomic<INT> violations{0};
  std::vector<Handed> handed;  // in the order handed

 private:
  // The tuple the track is fed.
  INT Feed(const Handed& frame) {
    const INT tuple = source_->handedOut.load();
    std::lock_guard hold(lock_);
    // Every track fed before has drawn at least the tuple before this one.
    for (size_t i = 0; i < drawn_.size(); ++i) {
      if (fed_[i] && drawn_[i].load() < tuple - 1) ++violations;
    }
    handed.push_back(frame);
    fed_[static_cast<size_t>(frame.track)] = true;
    return tuple;
  }

  void Draw(INT track, INT tuple) {
    std::this_thread::sleep_for(std::chrono::microseconds((track * 131 + tuple * 71) % 500));
    drawn_[static_cast<size_t>(track)] = tuple;
  }

  std::vector<std::atomic<INT>> drawn_;
  std::vector<bool> fed_ = std::vector<bool>(4, false);
  NumberedSource* const source_;
  std::mutex lock_;
  std::vector<std::thread> threads_;
};

void RunUntilShown(CPreviewThread& thread, NumberedSource* source, INT tracks, const std::atomic<INT>& layout,
                   INT tuples) {
  ASSERT_EQ(thread.Start(source, nullptr, tracks, &layout), S_OK);
  WaitFor([&] { return source->shown.load() >= tuples; });
  thread.Stop();
  EXPECT_GE(source->shown.load(), tuples);
}

TEST(PreviewThreadTest, NoTrackGetsTheNextTupleBeforeEveryTrackDrewThisOne) {
  std::unique_ptr<NumberedSource> source(new NumberedSource(4));
  CheckingTracks tracks(4, source.get());
  CPreviewThread thread = tracks.Thread();
  std::atomic<INT> layout{kPreviewLayoutEqualSplit};
  RunUntilShown(thread, source.get(), 4, layout, 100);
  EXPECT_EQ(tracks.violations.load(), 0);
  EXPECT_EQ(source->shown.load(), source->handedOut.load());
}

// The last track shown is drawn on the preview thread, the others queued.
TEST(PreviewThreadTest, SmallPicturesAreInsetAndASingleTrackLayoutFeedsOnlyItsTrack) {
  struct Case {
    INT layout;
    INT tracks;
    std::vector<Handed> firstTuple;
  };
  const Case cases[] = {
      {1, 3, {{0, 2, false}, {1, 0, false}, {2, 2, true}}},
      {17, 3, {{0, 0, false}, {1, 0, false}, {2, 0, true}}},
      {34, 3, {{2, 0, true}}},
      {kPreviewLayoutEqualSplit, 1, {{0, 0, true}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<NumberedSource> source(new NumberedSource(c.tracks));
    CheckingTracks tracks(c.tracks, source.get());
    CPreviewThread thread = tracks.Thread();
    std::atomic<INT> layout{c.layout};
    RunUntilShown(thread, source.get(), c.tracks, layout, 2);
    ASSERT_GE(tracks.handed.size(), c.firstTuple.size());
    EXPECT_EQ(std::vector(tracks.handed.begin(), tracks.handed.begin() + static_cast<long>(c.firstTuple.size())),
              c.firstTuple)
        << "layout " << c.layout;
  }
}

TEST(PreviewThreadTest, ATrackThatRefusesItsFrameDoesNotStallTheOthers) {
  std::unique_ptr<NumberedSource> source(new NumberedSource(3));
  CheckingTracks tracks(3, source.get());
  CPreviewThread thread(
      [&](INT track, IRovaVideoFrame*, INT, INT inset, platform::Event* done) {
        if (track == 0) return E_FAIL;
        return tracks.Queue(track, inset, done);
      },
      [&](INT track, IRovaVideoFrame*, INT, INT inset) { tracks.DrawHere(track, inset); });
  std::atomic<INT> layout{kPreviewLayoutEqualSplit};
  RunUntilShown(thread, source.get(), 3, layout, 20);
}

TEST(PreviewThreadTest, StartsAgainAfterStopAndRefusesTooManyTracks) {
  std::unique_ptr<NumberedSource> source(new NumberedSource(1));
  CPreviewThread thread(
      [](INT, IRovaVideoFrame*, INT, INT, platform::Event* done) {
        done->Set();
        return S_OK;
      },
      [](INT, IRovaVideoFrame*, INT, INT) {});
  std::atomic<INT> layout{0};
  EXPECT_EQ(thread.Start(source.get(), nullptr, 5, &layout), E_INVALIDARG);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(thread.Start(source.get(), nullptr, 1, &layout), S_OK);
    EXPECT_EQ(thread.Start(source.get(), nullptr, 1, &layout), E_INVALIDARG);  // already running
    thread.Stop();
  }
  EXPECT_GT(source->shown.load(), 0);
}

}  // namespace
