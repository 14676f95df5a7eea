#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RovaTool/previewhost/CPreviewThread.h"
#include "RovaTool/previewhost/PreviewLayout.h"
#include "support/ThreadNames.h"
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

// Track windows that draw on threads of their own after uneven delays and
// check that no track is handed tuple k + 1 before every track drew tuple k.
class CheckingTracks {
 public:
  CheckingTracks(INT tracks, NumberedSource* source) : drawn_(static_cast<size_t>(tracks)), source_(source) {
    for (auto& count : drawn_) count = 0;
  }
  ~CheckingTracks() {
    for (auto& thread : threads_) thread.join();
  }

  HRESULT Queue(INT track, INT inset, platform::Event* done) {
    const INT tuple = source_->handedOut.load();
    std::lock_guard hold(lock_);
    // Every track fed before has drawn at least the tuple before this one.
    for (size_t i = 0; i < drawn_.size(); ++i) {
      if (fed_[i] && drawn_[i].load() < tuple - 1) ++violations;
    }
    {
      insets.push_back({track, inset});
      fed_[static_cast<size_t>(track)] = true;
      threads_.emplace_back([this, track, tuple, done] {
        // Tracks finish in a scrambled order.
        for (int turn = (track * 131 + tuple * 71) % 50; turn > 0; --turn) std::this_thread::yield();
        drawn_[static_cast<size_t>(track)] = tuple;
        done->Set();
      });
    }
    return S_OK;
  }

  std::atomic<INT> violations{0};
  std::vector<std::pair<INT, INT>> insets;  // track, inset in queued order

 private:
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
  CPreviewThread thread([&](INT track, IRovaVideoFrame*, INT, INT inset, platform::Event* done) {
    return tracks.Queue(track, inset, done);
  });
  std::atomic<INT> layout{kPreviewLayoutEqualSplit};
  RunUntilShown(thread, source.get(), 4, layout, 100);
  EXPECT_EQ(tracks.violations.load(), 0);
  EXPECT_EQ(source->shown.load(), source->handedOut.load());
}

TEST(PreviewThreadTest, SmallPicturesAreInsetAndASingleTrackLayoutFeedsOnlyItsTrack) {
  struct Case {
    INT layout;
    std::vector<std::pair<INT, INT>> firstTuple;
  };
  const Case cases[] = {
      {1, {{0, 2}, {1, 0}, {2, 2}}},
      {17, {{0, 0}, {1, 0}, {2, 0}}},
      {34, {{2, 0}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<NumberedSource> source(new NumberedSource(3));
    CheckingTracks tracks(3, source.get());
    CPreviewThread thread([&](INT track, IRovaVideoFrame*, INT, INT inset, platform::Event* done) {
      return tracks.Queue(track, inset, done);
    });
    std::atomic<INT> layout{c.layout};
    RunUntilShown(thread, source.get(), 3, layout, 2);
    ASSERT_GE(tracks.insets.size(), c.firstTuple.size());
    EXPECT_EQ(std::vector(tracks.insets.begin(), tracks.insets.begin() + static_cast<long>(c.firstTuple.size())),
              c.firstTuple)
        << "layout " << c.layout;
  }
}

TEST(PreviewThreadTest, ATrackThatRefusesItsFrameDoesNotStallTheOthers) {
  std::unique_ptr<NumberedSource> source(new NumberedSource(2));
  CheckingTracks tracks(2, source.get());
  CPreviewThread thread([&](INT track, IRovaVideoFrame*, INT, INT inset, platform::Event* done) {
    if (track == 1) return E_FAIL;
    return tracks.Queue(track, inset, done);
  });
  std::atomic<INT> layout{kPreviewLayoutEqualSplit};
  RunUntilShown(thread, source.get(), 2, layout, 20);
}

// Start returns once its thread runs.
TEST(PreviewThreadTest, StartsAgainAfterStopAndRefusesTooManyTracks) {
  std::unique_ptr<NumberedSource> source(new NumberedSource(1));
  CPreviewThread thread([](INT, IRovaVideoFrame*, INT, INT, platform::Event* done) {
    done->Set();
    return S_OK;
  });
  std::atomic<INT> layout{0};
  EXPECT_EQ(thread.Start(source.get(), nullptr, 5, &layout), E_INVALIDARG);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(thread.Start(source.get(), nullptr, 1, &layout), S_OK);
    EXPECT_GE(ThreadsNamed("PreviewThread"), 1) << "round " << i;
    EXPECT_EQ(thread.Start(source.get(), nullptr, 1, &layout), E_INVALIDARG);  // already running
    thread.Stop();
  }
  EXPECT_GT(source->shown.load(), 0);
}

}  // namespace
