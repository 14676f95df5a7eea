// What every engine shares, on an engine whose run only turns its loop:
// the split threshold, a new engine, pausing before the loop, restarting,
// and releasing a running engine.

#include "TeskRemuxer/engine/CRemuxerEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "EngineRun.h"

namespace {

using platform::ComPtr;
using Milestones = std::vector<std::pair<DWORD, INT>>;

// Turns its loop `turns` times (for ever when negative), listing one file.
class TurningEngine final : public CRemuxerEngine {
 public:
  explicit TurningEngine(int turns) : CRemuxerEngine(nullptr, nullptr), turns_(turns) {}
  ~TurningEngine() override { Stop(); }
  HRESULT GetDuration(INT64*) noexcept override { return E_NOTIMPL; }
  INT64 Threshold() const { return SplitThreshold(); }

 private:
  void RunThread() override {
    SendStatus(TeskRemuxerEngineStatus_FileParseStart);
    SendStatus(TeskRemuxerEngineStatus_FileParseDone);
    SendStatus(TeskRemuxerEngineStatus_RemuxStart);
    SetState(TeskRemuxerEngineState_Running);
    AddOutputFile(L"Müller 山田-" + std::to_wstring(++runs_) + L".mp4");
    BeginLoop();
    HRESULT hr = S_OK;
    // Only turns that move count, so a pause does not use up any of them.
    for (int moved = 0; turns_ < 0 || moved < turns_;) {
      const Turn turn = NextTurn(L"TurningLoop");
      if (turn == Turn::Break) {
        // E_ABORT makes FinishRun end the run as stopped: status 10 and state 5, as the tests
        // below expect.
        hr = E_ABORT;
        break;
      }
      if (turn == Turn::Move) ++moved;
    }
    FinishRun(hr, RunKind::Remux);
  }

  const int turns_;
  // Kept across restarts, so the second run lists a file ending in -2 and the list shows which run
  // added what.
  int runs_ = 0;
};

ComPtr<TurningEngine> MakeEngine(int turns) { return ComPtr<TurningEngine>(new TurningEngine(turns)); }

// Both rules meet at 100 MiB, where 5 % is exactly 5 MiB: 104857600 gives 99614720 and one byte
// more gives 99614721. 95 % of 1048576 is 996147.2, rounded down. Zero and negative sizes give 0,
// and the largest value must not overflow on the way.
TEST(EngineContractTest, SplitSizeKeeps95PercentUpTo100MiBAnd5MiBLessAbove) {
  const struct {
    INT64 bytes;
    INT64 threshold;
  } cases[] = {
      {104857600, 99614720},
      {104857601, 99614721},
      {1048576, 996147},
      {0, 0},
      {-1, 0},
      {INT64_MIN, 0},
      {INT64_MAX, INT64_MAX - 5242880},
  };
  auto engine = MakeEngine(0);
  for (const auto& c : cases) {
    EXPECT_EQ(engine->SetSplitSize(c.bytes), S_OK);
    EXPECT_EQ(engine->Threshold(), c.threshold) << c.bytes;
  }
}

TEST(EngineContractTest, ANewEngineHasNoRunAndNoFiles) {
  auto engine = MakeEngine(0);
  EXPECT_EQ(engine->GetState(), -1);
  // -1 becomes 4294967295 when read as unsigned.
  EXPECT_GT(static_cast<UINT>(engine->GetState()), 2u) << "callers comparing unsigned see a final state";
  EXPECT_EQ(engine->Stop(), S_OK);
  EXPECT_EQ(engine->Stop(), S_OK);
  EXPECT_EQ(engine->GetState(), -1);
  EXPECT_EQ(engine->GetResultOutputFileCount(), 0);
  const wchar_t* path = nullptr;
  EXPECT_EQ(engine->GetResultOutputFilePath(-1, &path), E_INVALIDARG);
  EXPECT_EQ(engine->GetResultOutputFilePath(0, &path), E_INVALIDARG);
  // Index 0 is invalid here too, but the missing pointer decides the error.
  EXPECT_EQ(engine->GetResultOutputFilePath(0, nullptr), E_POINTER);
}

TEST(EngineContractTest, APauseBeforeTheLoopHoldsTheRunAfterItsStartStatuses) {
  auto engine = MakeEngine(5);
  StatusRecorder recorder;
  recorder.Attach(engine.Get());
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_EQ(engine->Pause(), S_OK);
  // A pause that comes before the run's loop holds it at its first turn.
  ASSERT_TRUE(WaitForState(engine.Get(), 2) || engine->GetState() == 3);
  // Five turns can be over before the pause arrives. The run is then already complete, and only
  // the checks on its end apply.
  if (engine->GetState() == 2) {
    EXPECT_EQ(recorder.Milestones(), (Milestones{{1, 0}, {2, 0}, {5, 0}}));
    ASSERT_EQ(engine->Resume(), S_OK);
  }
  ASSERT_TRUE(WaitForEnd(engine.Get()));
  EXPECT_EQ(engine->GetState(), 3);
  EXPECT_EQ(recorder.Milestones(), (Milestones{{1, 0}, {2, 0}, {5, 0}, {8, 0}}));
}

TEST(EngineContractTest, ASecondStartEndsTheFirstRunAndAppendsToTheList) {
  // A negative count turns for ever, so the first status 10 below can come only from the second
  // Start.
  auto engine = MakeEngine(-1);
  StatusRecorder recorder;
  recorder.Attach(engine.Get());
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_TRUE(WaitForState(engine.Get(), 1));
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_TRUE(WaitForState(engine.Get(), 1));
  ASSERT_EQ(engine->Stop(), S_OK);
  EXPECT_EQ(engine->GetState(), 5);
  EXPECT_EQ(recorder.Milestones(), (Milestones{{1, 0}, {2, 0}, {5, 0}, {10, 0}, {1, 0}, {2, 0}, {5, 0}, {10, 0}}));
  // A restart adds to the list instead of clearing it, and the first run's file keeps index 0.
  ASSERT_EQ(engine->GetResultOutputFileCount(), 2);
  const wchar_t* first = nullptr;
  ASSERT_EQ(engine->GetResultOutputFilePath(0, &first), S_OK);
  EXPECT_STREQ(first, L"Müller 山田-1.mp4");
}

TEST(EngineContractTest, ReleasingARunningEngineEndsItsRunFirst) {
  // Declared before the engine because the release below still sends statuses to it.
  StatusRecorder recorder;
  auto engine = MakeEngine(-1);
  recorder.Attach(engine.Get());
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_TRUE(WaitForState(engine.Get(), 1));
  // Drops the test's reference while the loop is turning; when this returns, the abort status must
  // already be recorded.
  engine.Reset();
  ASSERT_FALSE(recorder.Statuses().empty());
  EXPECT_EQ(recorder.Statuses().back().status, 10u) << "the abort arrives during the release";
}

}  // namespace
