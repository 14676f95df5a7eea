#include <gtest/gtest.h>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RovaTool/previewhost/CPreviewThread.h"
#include "RovaTool/previewhost/PreviewLayout.h"
#include "support/ThreadNames.h"
#include "support/ThreadSleeps.h"
#include "support/WaitFor.h"

namespace {

// Whether the thread sleeps on a condition with no deadline, until another
// thread wakes it: a futex wait on a bit set (how glibc waits on a
// condition; a contended mutex waits otherwise) with no timeout.
bool WaitsWithoutADeadline(pid_t thread) {
  std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  std::string address, operation, value, timeout;
  // A thread outside a system call reads "running".
  if (!(call >> number >> address >> operation >> value >> timeout)) return false;
  return number == SYS_futex && (std::stoul(operation, nullptr, 16) & FUTEX_CMD_MASK) == FUTEX_WAIT_BITSET &&
         std::stoul(timeout, nullptr, 16) == 0;
}

// The first thread of this process by that kernel name, 0 when none.
pid_t ThreadNamed(const std::string& kernelName) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name == kernelName) return static_cast<pid_t>(std::stol(task.path().filename().string()));
  }
  return 0;
}

// Hands out tuples numbered 1, 2, 3, ... (the number is the tuple's tag)
// and notes when each was reported shown. It may first refuse a number of
// pulls, as a busy source does, and then notes how often the pulling thread
// had slept between its first pull and the first it answers.
// The frame source is handed over as a plain pointer, never queried, so
// the fake counts references only.
class NumberedSource final : public IRovaPreviewVideoCallback {
 public:
  explicit NumberedSource(INT tracks, INT refusals = 0) : tracks_(tracks), refusals_(refusals) {}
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
    if (refusals_ > 0) {
      if (pulls_++ == 0) firstPullSleeps_ = SleepsOfThisThread();
      if (pulls_ <= refusals_) return E_FAIL;
      if (pulls_ == refusals_ + 1) sleptWhileRefused = SleepsOfThisThread() - firstPullSleeps_;
    }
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
  std::atomic<long> sleptWhileRefused{-1};

 private:
  const INT tracks_;
  const INT refusals_;
  // On the pulling thread only.
  INT pulls_ = 0;
  long firstPullSleeps_ = 0;
  // Starts at 1 for the unique_ptr that owns the source in the tests. Balanced AddRef and Release
  // calls then do not reach zero, and the object is not deleted twice.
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
    // Draws may still be asleep when a test ends, and they write to members of this object.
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
  // Filled under the lock but read by the tests without it, which is fine only after the preview
  // thread has stopped.
  std::vector<std::pair<INT, INT>> insets;  // track, inset in queued order

 private:
  std::vector<std::atomic<INT>> drawn_;
  // Room for four tracks, whatever number the constructor was given; fed_ is indexed by track.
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
  // Stop may not leave a tuple that was handed out but not reported shown.
  EXPECT_EQ(source->shown.load(), source->handedOut.load());
}

// Under code 1 the small pictures, tracks 0 and 2, get an inset of 2 and the main track 0. The
// column of code 17 has no inset, and code 34 feeds track 2 alone.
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
    // Guards the slice below. Only the first tuple is compared, because how many follow before the
    // stop depends on timing.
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
    // Returns without setting the event. If the thread waited for it anyway, the 20 tuples would
    // not be reached in time.
    if (track == 1) return E_FAIL;
    return tracks.Queue(track, inset, done);
  });
  std::atomic<INT> layout{kPreviewLayoutEqualSplit};
  RunUntilShown(thread, source.get(), 2, layout, 20);
}

// The source's pull is where the thread sleeps until there is something to
// show: a pull it refuses is asked again at once, without a sleep between
// that would only make the next picture late. A sleep of any length after
// each refusal would count once a refusal; the few allowed are the
// runtime's own (a sanitizer's lock, a page fault), not the thread's.
TEST(PreviewThreadTest, ARefusedPullIsAskedAgainWithoutASleepBetween) {
  constexpr INT kRefusals = 200;
  std::unique_ptr<NumberedSource> source(new NumberedSource(1, kRefusals));
  CPreviewThread thread([](INT, IRovaVideoFrame*, INT, INT, platform::Event* done) {
    done->Set();
    return S_OK;
  });
  std::atomic<INT> layout{0};
  RunUntilShown(thread, source.get(), 1, layout, 1);
  EXPECT_GE(source->sleptWhileRefused.load(), 0);
  EXPECT_LT(source->sleptWhileRefused.load(), kRefusals / 10);
}

// Without a source nothing can come before the stop: the thread sleeps until
// then instead of waking to look.
TEST(PreviewThreadTest, WithoutASourceTheThreadSleepsUntilItsStop) {
  CPreviewThread thread([](INT, IRovaVideoFrame*, INT, INT, platform::Event*) { return E_FAIL; });
  std::atomic<INT> layout{0};
  ASSERT_EQ(thread.Start(nullptr, nullptr, 1, &layout), S_OK);
  pid_t running = 0;
  ASSERT_TRUE(WaitFor([&] { return (running = ThreadNamed("PreviewThread")) != 0; }));
  // A thread that looks again now and then waits with a deadline each time.
  EXPECT_TRUE(WaitFor([&] { return WaitsWithoutADeadline(running); })) << "the thread wakes to look for a source";
  thread.Stop();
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
