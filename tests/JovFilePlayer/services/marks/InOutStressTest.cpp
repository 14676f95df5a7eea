// A worker reads the ranges in time order, as the in/out list's thumbnail
// worker does, while the UI thread edits, undoes and redoes.

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "InOutFixture.h"
#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "JovFilePlayer/services/marks/CCommandDeleteInOut.h"
#include "JovFilePlayer/services/marks/CCommandDivideInOut.h"
#include "JovFilePlayer/services/marks/CCommandEditInOut.h"

namespace {

using InOutStressTest = InOutFixture;

// The seed is fixed, so the sequence of edits repeats from run to run and just the interleaving
// with the worker varies. Failures are counted in atomics and checked after the join.
TEST_F(InOutStressTest, AWorkerReadsWhileTheUiThreadEdits) {
  constexpr int kRounds = 20;
  constexpr int kOperations = 500;
  std::atomic<bool> done{false};
  std::atomic<long> reads{0};
  std::atomic<int> disorder{0};

  std::thread worker([&] {
    while (!done.load()) {
      for (INT track = 0; track < 2; ++track) {
        // Holding the model's lock the worker sees one consistent list.
        CAutoLock held(&model_->GetLock());
        const INT count = model_->GetInOutCount(track);
        // IN points here start at 0, so -1 lets the first range pass. Equal neighbours are in
        // order too.
        INT previous = -1;
        for (INT i = 0; i < count; ++i) {
          IN_OUT_W_IMAGE_INFO_PTR range;
          if (model_->GetInOutInTimeOrder(track, i, range) != S_OK || !range || range->in < previous) ++disorder;
          if (range) previous = range->in;
        }
        ++reads;
      }
      IN_OUT_W_IMAGE_INFO_PTR unlocked;
      // Without the lock the track may change between calls, so an empty track is no error and
      // just the one range returned is judged. Every range the UI thread makes has OUT no lower
      // than IN.
      if (model_->GetInOutInTimeOrder(0, 0, unlocked) == S_OK && unlocked && unlocked->out < unlocked->in) ++disorder;
      std::this_thread::yield();
    }
  });

  unsigned seed = 1;
  auto next = [&seed](INT limit) {
    // A linear congruential step that wraps in unsigned arithmetic; the high bits are used since
    // the low ones repeat sooner. The limit must be above 0.
    seed = seed * 1103515245u + 12345u;
    return static_cast<INT>((seed >> 16) % static_cast<unsigned>(limit));
  };
  for (int round = 0; round < kRounds; ++round) {
    for (int op = 0; op < kOperations; ++op) {
      const INT track = next(2);
      const INT count = model_->GetInOutCount(track);
      IN_OUT_W_IMAGE_INFO_PTR range;
      if (count > 0) (void)model_->GetInOut(track, next(count), range);
      const INT in = next(100000);
      // Deletions keep the lists short, so that the round is about locking, not sorting.
      switch (count > 40 ? 6 : next(count > 8 ? 7 : 3)) {
        case 0:
        case 1:
          (void)model_->Execute(std::make_shared<CCommandAddInOut>(model_, track, in, in + 1 + next(500)));
          break;
        case 2:
          (void)model_->commandManager->Undo();
          break;
        case 3:
          (void)model_->Redo();
          break;
        case 4:
          (void)model_->Execute(std::make_shared<CCommandEditInOut>(model_, track, range, in, in + 10));
          break;
        case 5:
          (void)model_->Execute(
              std::make_shared<CCommandDivideInOut>(model_, track, range, range->in + (range->out - range->in) / 2));
          break;
        default:
          (void)model_->Execute(std::make_shared<CCommandDeleteInOut>(model_, track, std::vector{range}));
          break;
      }
    }
    // Drains the posted messages each round, so they do not pile up over all the edits.
    QCoreApplication::sendPostedEvents();
    messages_.clear();
  }
  // Must come before the join, as the worker loops until it sees the flag.
  done = true;
  worker.join();
  EXPECT_EQ(disorder.load(), 0) << "a worker saw a time order out of order or a broken range";
  EXPECT_GT(reads.load(), 0);
}

}  // namespace
