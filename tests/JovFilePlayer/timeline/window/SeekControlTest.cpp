// The seek path from the seek bar to the player on the fake clock: a drag
// reaches the player at most once a 16 ms slot and always with its newest
// frame, the worker sleeps instead of going round, a click after a quiet
// spell goes at once, a move to a frame drops pending drag seeks and waits
// at most 3 s, and an edge drag returns the player to the cursor (an end
// without a start returns it nowhere). Then the stress round: seeks from
// four threads while contents come and go.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "PlayerMedia.h"
#include "TimelineWndFixture.h"
#include "support/StressRounds.h"

namespace {

using Level = RecordingLogWriter::Level;
using Seek = TimelineTestPlayer::Seek;

class SeekControlTest : public TimelineWndFixture {
 protected:
  void SetUp() override {
    Make();
    Bind();
    ASSERT_TRUE(clock_->WaitUntilSettled());
  }
  CMarkedSeekBar& Bar() { return window_->SeekBar(); }
  QPoint On(INT frame) { return QPoint(Bar().PixelOf(frame), Bar().Geometry().RowTop(0) + 5); }
};

TEST_F(SeekControlTest, ADragOfAThousandFramesInTwoHundredMillisecondsSeeksOncePerSlotEndingOnItsLastFrame) {
  // A thousand frames over more than a thousand pixels: one frame a move.
  Bar().SetViewLength(1000);
  ASSERT_GE(Bar().width(), 1000);
  const long wakesBefore = clock_->Wakes();
  QTest::mousePress(&Bar(), Qt::LeftButton, Qt::NoModifier, On(0));
  for (INT ms = 0; ms < 200; ++ms) {
    for (INT step = ms == 0 ? 1 : 0; step < 5; ++step) QTest::mouseMove(&Bar(), On(ms * 5 + step));
    clock_->Advance(1);
    // The old worker went round while its event stayed set and never slept.
    ASSERT_TRUE(clock_->WaitUntilSettled()) << "at " << ms << " ms";
  }
  QTest::mouseRelease(&Bar(), Qt::LeftButton, Qt::NoModifier, On(999));
  clock_->Advance(CSeekControlWorker::kSpacingMs);
  ASSERT_TRUE(clock_->WaitUntilSettled());

  const std::vector<Seek> seeks = player_->SeeksWithFlags(CSeekControlWorker::kSeekFlags);
  ASSERT_FALSE(seeks.empty());
  EXPECT_LE(seeks.size(), 13u);
  EXPECT_EQ(seeks.back().frame, 999);
  for (std::size_t i = 1; i < seeks.size(); ++i) EXPECT_GT(seeks[i].frame, seeks[i - 1].frame);
  // One wake for the request that opens a slot, one when the slot ends.
  EXPECT_LE(clock_->Wakes() - wakesBefore, static_cast<long>(2 * seeks.size()));
  EXPECT_TRUE(player_->SeeksWithFlags(0).empty());
}

TEST_F(SeekControlTest, AClickAfterAQuietSpellReachesThePlayerWithoutWaiting) {
  clock_->Advance(1000);
  ASSERT_TRUE(clock_->WaitUntilSettled());
  QTest::mouseClick(&Bar(), Qt::LeftButton, Qt::NoModifier, On(1500));
  ASSERT_TRUE(clock_->WaitUntilSettled());
  const std::vector<Seek> seeks = player_->SeeksWithFlags(CSeekControlWorker::kSeekFlags);
  ASSERT_FALSE(seeks.empty());
  EXPECT_EQ(seeks.back().frame, static_cast<INT>(Bar().GetCursor()));
}

TEST_F(SeekControlTest, AMoveToAFrameDropsTheDragSeeksStillWaiting) {
  QTest::mouseClick(&Bar(), Qt::LeftButton, Qt::NoModifier, On(100));
  ASSERT_TRUE(clock_->WaitUntilSettled());
  // The next drag seek waits for its slot when the move comes.
  QTest::mousePress(&Bar(), Qt::LeftButton, Qt::NoModifier, On(800));
  ASSERT_TRUE(clock_->WaitUntilSettled());
  window_->SetPlayerPosition(42, false);
  QTest::mouseRelease(&Bar(), Qt::LeftButton, Qt::NoModifier, On(800));
  window_->SetPlayerPosition(42, false);
  clock_->Advance(CSeekControlWorker::kSpacingMs);
  ASSERT_TRUE(clock_->WaitUntilSettled());
  for (const Seek& seek : player_->Seeks()) EXPECT_NE(seek.frame, static_cast<INT>(Bar().FrameAt(On(800).x())));
  EXPECT_EQ(player_->Seeks().back(), (Seek{42, 0}));
}

TEST_F(SeekControlTest, APlayerThatNeverArrivesIsWaitedForThreeSecondsOfTheClockAndTheWaitIsLogged) {
  player_->arrives = false;
  const ULONGLONG before = clock_->NowMs();
  const auto realBefore = std::chrono::steady_clock::now();
  window_->SetPlayerPosition(100, true);
  const ULONGLONG waited = clock_->NowMs() - before;
  EXPECT_GT(waited, CTimeLineWnd::kPositionWaitMs);
  EXPECT_LE(waited, CTimeLineWnd::kPositionWaitMs + CTimeLineWnd::kPositionPollMs);
  EXPECT_LT(std::chrono::steady_clock::now() - realBefore, std::chrono::seconds(2));
  EXPECT_EQ(log_->Count(Level::Info, L"SetPlayerPosition. elapsed time " + std::to_wstring(waited) + L"ms"), 1);
  EXPECT_EQ(player_->Seeks().back(), (Seek{100, 0}));

  // One that arrives is not waited for.
  player_->arrives = true;
  const ULONGLONG again = clock_->NowMs();
  window_->SetPlayerPosition(200, true);
  EXPECT_EQ(clock_->NowMs(), again);
  EXPECT_EQ(log_->Count(Level::Info, L"SetPlayerPosition. elapsed time 0ms"), 1);
}

TEST_F(SeekControlTest, AnEdgeDragSeeksWithTheEdgeAndReturnsThePlayerToTheCursor) {
  AddRange(0, 500, 700);
  QTest::mouseClick(&Bar(), Qt::LeftButton, Qt::NoModifier, On(100));
  clock_->Advance(100);
  ASSERT_TRUE(clock_->WaitUntilSettled());
  const INT cursor = static_cast<INT>(Bar().GetCursor());
  QTest::mousePress(&Bar(), Qt::LeftButton, Qt::NoModifier, On(500));
  for (INT frame = 510; frame <= 560; frame += 10) {
    QTest::mouseMove(&Bar(), On(frame));
    clock_->Advance(CSeekControlWorker::kSpacingMs);
    ASSERT_TRUE(clock_->WaitUntilSettled());
  }
  QTest::mouseRelease(&Bar(), Qt::LeftButton, Qt::NoModifier, On(560));
  const std::vector<Seek> drag = player_->SeeksWithFlags(CSeekControlWorker::kSeekFlags);
  ASSERT_FALSE(drag.empty());
  EXPECT_EQ(drag.back().frame, static_cast<INT>(Bar().FrameAt(On(560).x())));
  EXPECT_EQ(player_->Seeks().back(), (Seek{cursor, 0}));
  IN_OUT_W_IMAGE_INFO_PTR range;
  ASSERT_EQ(model_->GetInOut(0, 0, range), S_OK);
  EXPECT_EQ(range->in, static_cast<INT>(Bar().FrameAt(On(560).x())));
}

TEST_F(SeekControlTest, AnEdgeDragEndWithoutItsStartLeavesThePlayerWhereItIsAndWaitsForNothing) {
  QTest::mouseClick(&Bar(), Qt::LeftButton, Qt::NoModifier, On(100));
  clock_->Advance(100);
  ASSERT_TRUE(clock_->WaitUntilSettled());
  const std::vector<Seek> before = player_->Seeks();
  // A wait for a frame the player never shows would run the clock 3 s on.
  player_->arrives = false;
  const ULONGLONG start = clock_->NowMs();
  window_->OnSeekBarNotify(SeekBarNotify_DragEnded, static_cast<INT>(Bar().GetCursor()));
  EXPECT_EQ(clock_->NowMs(), start);
  EXPECT_EQ(player_->Seeks(), before);

  // A drag that did start still returns the player to the cursor once.
  const INT cursor = static_cast<INT>(Bar().GetCursor());
  player_->arrives = true;
  window_->OnSeekBarNotify(SeekBarNotify_DragStarted, cursor);
  window_->OnSeekBarNotify(SeekBarNotify_DragEnded, cursor);
  window_->OnSeekBarNotify(SeekBarNotify_DragEnded, cursor);
  std::vector<Seek> expected = before;
  expected.push_back({cursor, 0});
  EXPECT_EQ(player_->Seeks(), expected);
}

// Seeks posted from four threads while the window binds and clears players
// round after round, each cleared while a seek of it is under way: once
// ClearContent returns no seek reaches the player it cleared, and no thread
// of the window is left.
class SeekControlStressTest : public TimelineWndFixture {};

TEST_F(SeekControlStressTest, NoSeekReachesAPlayerOnceTheWindowWasClearedOfIt) {
  // The race detector starts a thread of its own with the first thread a
  // program makes; one made and ended here keeps it out of the count.
  std::thread([] {}).join();
  const int threadsBefore = ThreadCount();
  window_ = std::make_unique<CTimeLineWnd>(product_.Get(), settings_.Get(), nullptr, log_.Get(), nullptr,
                                           SystemTimelineClock());
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int thread = 0; thread < 4; ++thread)
    posters.emplace_back([&, thread] {
      for (INT frame = thread; !stop; frame = (frame + 4) % 3000) {
        window_->SeekWorker().Request(frame);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  std::vector<platform::ComPtr<TimelineTestPlayer>> players;
  const int rounds = StressRounds(200);
  for (int round = 0; round < rounds; ++round) {
    auto player = TimelineTestPlayer::Create();
    player->seekMilliseconds = 2;
    window_->SetContent(player.Get(), nullptr, nullptr, nullptr, 0, nullptr, TRUE, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (player->seeksEntered == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_GT(player->seeksEntered, 0) << "round " << round;
    window_->ClearContent();
    player->cleared = true;
    players.push_back(player);
  }
  stop = true;
  for (std::thread& poster : posters) poster.join();
  window_.reset();
  for (std::size_t round = 0; round < players.size(); ++round)
    EXPECT_EQ(players[round]->seeksAfterClear, 0) << "round " << round;
  // A thread that was told to end may still be on its way out of the process.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ThreadCount() != threadsBefore && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::string names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names += name + ";";
  }
  EXPECT_EQ(ThreadCount(), threadsBefore) << names;
}

}  // namespace
