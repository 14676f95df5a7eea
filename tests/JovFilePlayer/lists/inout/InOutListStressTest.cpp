// The thumbnail worker stopped while the UI thread adds, deletes, undoes
// and redoes ranges under it, round after round: no notice is taken for a
// row the model no longer holds, and notices of an earlier targeting are
// dropped (run under the sanitizers, and under ThreadSanitizer scaled down).

#include <QCoreApplication>
#include <QSignalSpy>
#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

#include "InOutListFixture.h"
#include "JovFilePlayer/lists/inout/CInOutListCtrl.h"
#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "JovFilePlayer/services/marks/CCommandDeleteInOut.h"
#include "support/StressRounds.h"

namespace {

using InOutListStressTest = InOutListFixture;

TEST_F(InOutListStressTest, TheWorkerStopsWhileRowsComeAndGo) {
  constexpr int kFrames = 60;
  for (INT frame = 0; frame < kFrames * 10; frame += 10) WriteThumbnail(0, frame, QColor(frame % 256, 90, 160));
  CInOutListCtrl list;
  list.Initialize(log_.Get(), product_.Get(), settings_.Get(), nullptr);
  list.SetInOutManager(model_);
  list.SetFrameRate(30000, 1001);
  for (INT i = 0; i < 12; ++i) AddRange(0, i * 40, i * 40 + 20);

  std::mt19937 random(5);
  auto pick = [&random](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
  QSignalSpy changes(list.Model(), &QAbstractItemModel::dataChanged);
  int taken = 0;
  const int rounds = StressRounds(200);
  for (int round = 0; round < rounds; ++round) {
    list.SetTrack(0);
    std::this_thread::sleep_for(std::chrono::microseconds(pick(1500)));
    for (int edit = 0; edit < 6; ++edit) {
      const INT count = model_->GetInOutCount(0);
      switch (count > 30 ? 1 : pick(4)) {
        case 0: {
          const INT in = pick(kFrames - 2) * 10;
          (void)model_->Execute(std::make_shared<CCommandAddInOut>(model_, 0, in, in + 10 * (1 + pick(2))));
          break;
        }
        case 1:
          if (count > 0) {
            // A few ranges from the end at once, the rows the worker reaches last.
            std::vector<IN_OUT_W_IMAGE_INFO_PTR> ranges;
            for (INT row = std::max(0, count - 1 - pick(4)); row < count; ++row) {
              IN_OUT_W_IMAGE_INFO_PTR range;
              (void)model_->GetInOut(0, row, range);
              ranges.push_back(range);
            }
            (void)model_->Execute(std::make_shared<CCommandDeleteInOut>(model_, 0, ranges));
          }
          break;
        case 2:
          (void)model_->commandManager->Undo();
          break;
        default:
          (void)model_->Redo();
          break;
      }
      // The worker gets ahead of some edits and behind others.
      std::this_thread::sleep_for(std::chrono::microseconds(pick(400)));
    }
    list.StopThumbnailThread();
    EXPECT_FALSE(list.ThumbnailThreadRunning());
    changes.clear();
    QCoreApplication::processEvents();
    const INT rows = model_->GetInOutCount(0);
    for (const QList<QVariant>& change : changes) {
      const int row = change.at(0).toModelIndex().row();
      ASSERT_LT(row, rows) << "a notice taken for a row that is gone, round " << round;
      ++taken;
    }
  }
  // The last targeting's notices were all posted before the stop; later ones
  // belong to no targeting and are dropped.
  const UINT stale = list.Model()->Generation() - 1;
  EXPECT_FALSE(list.Model()->TakeThumbnailNotice(0, stale));
  RecordProperty("notices taken", taken);
}

}  // namespace
