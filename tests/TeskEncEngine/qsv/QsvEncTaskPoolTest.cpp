/*
 * Checks the ring of encode tasks without any hardware. A test takes a task, gives it a made-up
 * sync point and scripts a picture for it. The pool's wait on the oldest task then lands in
 * ScriptedSync, which fills that task's bitstream, and the pool hands the result to a recording
 * multiplexer. The script, the recorded waits and the hook are globals that the tests share, so
 * SetUp empties them before it readies the session and the pool. The last test runs a watchdog on
 * simulated time beside a wait that hangs.
 */
#include "TeskEncEngine/qsv/CQSVEncTaskPool.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "support/RecordingMultiplexer.h"
#include "support/RecordingTeskLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// A runtime whose SyncOperation answers what the test scripted per sync
// point and writes the scripted picture into the task's bitstream.
struct ScriptedPicture {
  mfxStatus status = MFX_ERR_NONE;
  std::vector<mfxU8> data;
  mfxU64 time = 0;
  mfxI64 decodeTime = 0;
  mfxU16 frameType = 0;
  // Set when the picture is put in flight, since the task is known only once the pool has handed
  // it out.
  mfxBitstream* bitstream = nullptr;
};

std::mutex scriptLock;
std::map<mfxSyncPoint, ScriptedPicture> script;
std::vector<mfxU32> waits;
// While set, SyncOperation blocks until the test lets it go.
std::function<void()> duringSync;

mfxStatus ScriptedSync(mfxSession, mfxSyncPoint point, mfxU32 waitMs) {
  // The hook runs before the lock is taken, so a long block in it does not hold up a thread that
  // needs the script.
  if (duringSync) duringSync();
  std::lock_guard hold(scriptLock);
  waits.push_back(waitMs);
  // at() throws for a sync point nobody scripted, so a wait on a task that is not in flight cannot
  // pass unnoticed.
  ScriptedPicture& picture = script.at(point);
  if (picture.status != MFX_ERR_NONE) return picture.status;
  mfxBitstream& bitstream = *picture.bitstream;
  if (!picture.data.empty())
    std::memcpy(bitstream.Data + bitstream.DataOffset, picture.data.data(), picture.data.size());
  // The length is set, not added to, so a second wait on the same task yields the same bytes
  // again. The test that retries a refused picture relies on this.
  bitstream.DataLength = static_cast<mfxU32>(picture.data.size());
  bitstream.TimeStamp = picture.time;
  bitstream.DecodeTimeStamp = picture.decodeTime;
  bitstream.FrameType = picture.frameType;
  return MFX_ERR_NONE;
}

// SyncOperation has no parameter for user data, which is why the script lives in globals. The
// session handle only has to be non-null, and the address of the script serves for that.
platform::hw::VplFunctions ScriptedFunctions() {
  platform::hw::VplFunctions functions{};
  functions.InitEx = [](mfxInitParam, mfxSession* session) {
    *session = reinterpret_cast<mfxSession>(&script);
    return MFX_ERR_NONE;
  };
  functions.Close = [](mfxSession) { return MFX_ERR_NONE; };
  functions.SyncOperation = ScriptedSync;
  return functions;
}

const platform::hw::VplFunctions kScripted = ScriptedFunctions();

class QsvEncTaskPool : public ::testing::Test {
 protected:
  void SetUp() override {
    script.clear();
    waits.clear();
    duringSync = nullptr;
    session->InitEx(mfxInitParam{});
    ASSERT_EQ(pool.Init(session, 4, 64, logger.Get()), MFX_ERR_NONE);
  }
  // The hook may capture locals of the test by reference, and those are already gone when TearDown
  // runs.
  void TearDown() override { duringSync = nullptr; }

  // Takes a free task and puts a scripted picture in flight on it.
  void Submit(int id, ScriptedPicture picture) {
    CQSVEncTask* task = nullptr;
    ASSERT_EQ(pool.GetFreeTask(&task), MFX_ERR_NONE);
    // The id becomes both the sync point and the key of the script, so pictures in flight together
    // need different ids.
    task->syncPoint = reinterpret_cast<mfxSyncPoint>(static_cast<std::uintptr_t>(id));
    picture.bitstream = &task->bitstream;
    std::lock_guard hold(scriptLock);
    script[task->syncPoint] = std::move(picture);
  }

  // Members are destroyed in reverse order, so the pool goes before the session and the logger it
  // was given.
  const ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  std::shared_ptr<platform::hw::VplSession> session = std::make_shared<platform::hw::VplSession>(kScripted);
  CQSVEncTaskPool pool{nullptr};
};

TEST_F(QsvEncTaskPool, InitRefusesWhatCannotMakeARing) {
  CQSVEncTaskPool fresh(nullptr);
  CQSVEncTask* task = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(fresh.GetFreeTask(&task), MFX_ERR_NOT_INITIALIZED);
  EXPECT_EQ(fresh.SynchronizeFirstTask(), MFX_ERR_NOT_INITIALIZED);
  EXPECT_EQ(fresh.Init(nullptr, 4, 64, nullptr), MFX_ERR_NULL_PTR);
  EXPECT_EQ(fresh.Init(session, 0, 64, nullptr), MFX_ERR_UNDEFINED_BEHAVIOR);
  EXPECT_EQ(fresh.Init(session, 4, 0, nullptr), MFX_ERR_UNDEFINED_BEHAVIOR);
  // -8 is MFX_ERR_NOT_INITIALIZED and -16 is MFX_ERR_UNDEFINED_BEHAVIOR. The number after the tag
  // is part of the text looked for, so it has to match exactly.
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("\nReturn on error: error code -8,\tTeskEncEngine/QSVEncTask\t202\n\n"), std::string::npos);
  EXPECT_NE(printed.find("error code -8,\tTeskEncEngine/QSVEncTask\t84\n"), std::string::npos);
  EXPECT_NE(printed.find("error code -16,\tTeskEncEngine/QSVEncTask\t33\n"), std::string::npos);
  EXPECT_NE(printed.find("error code -16,\tTeskEncEngine/QSVEncTask\t34\n"), std::string::npos);
  EXPECT_EQ(fresh.GetFreeTaskIndex(), CQSVEncTaskPool::kNoFreeTask);
  // Uses the fixture's initialised pool, because a fresh one would answer MFX_ERR_NOT_INITIALIZED.
  EXPECT_EQ(pool.GetFreeTask(nullptr), MFX_ERR_NULL_PTR);
}

TEST_F(QsvEncTaskPool, TheOldestTaskIsDeliveredWithItsKindAndTheRingMovesOn) {
  const auto multiplexer = RecordingMultiplexer::Create({.pictureTypes = true});
  pool.SetMultiplexer(multiplexer.Get());
  EXPECT_EQ(pool.SynchronizeFirstTask(), MFX_ERR_NOT_FOUND);
  // The last type carries both xI and P and is expected as Intra, so the intra flag has to win
  // over P.
  const mfxU16 types[] = {MFX_FRAMETYPE_I | MFX_FRAMETYPE_IDR, MFX_FRAMETYPE_P, MFX_FRAMETYPE_B,
                          MFX_FRAMETYPE_xI | MFX_FRAMETYPE_P};
  // The first decode time is -50, which shows that negative values survive the way to the
  // multiplexer.
  for (int i = 0; i < 4; ++i)
    Submit(i + 1, {.data = {mfxU8(i), 7}, .time = 1000u * i, .decodeTime = 100 * i - 50, .frameType = types[i]});
  CQSVEncTask* task = nullptr;
  EXPECT_EQ(pool.GetFreeTask(&task), MFX_ERR_NOT_FOUND);
  ASSERT_EQ(pool.SynchronizeFirstTask(), MFX_ERR_NONE);
  EXPECT_EQ(pool.RingStart(), 1u);
  // With all four slots in flight there was no free task. Delivering slot 0 moves the start to 1
  // and makes slot 0 the free one again. It gets no sync point here, so it does not count as in
  // flight.
  ASSERT_EQ(pool.GetFreeTask(&task), MFX_ERR_NONE);
  EXPECT_EQ(pool.GetFreeTaskIndex(), 0u);
  for (int i = 1; i < 4; ++i) ASSERT_EQ(pool.SynchronizeFirstTask(), MFX_ERR_NONE);
  // Nothing else in flight: the start went once round and stays.
  EXPECT_EQ(pool.RingStart(), 3u);
  EXPECT_EQ(pool.SynchronizeFirstTask(), MFX_ERR_NOT_FOUND);

  const auto units = multiplexer->Units();
  ASSERT_EQ(units.size(), 4u);
  const INT expected[] = {TeskPicture_Idr, TeskPicture_Predicted, TeskPicture_Bidirectional, TeskPicture_Intra};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(units[i].data, (std::vector<BYTE>{BYTE(i), 7}));
    EXPECT_EQ(units[i].time, 1000 * i);
    EXPECT_EQ(units[i].decodeTime, 100 * i - 50);
    EXPECT_EQ(units[i].pictureType, expected[i]);
    EXPECT_EQ(units[i].index, 0);
  }
  for (mfxU32 wait : waits) EXPECT_EQ(wait, 300000u);
}

TEST_F(QsvEncTaskPool, EmptyPicturesAreFreedWithoutDeliveryAndAPlainMultiplexerGetsTimesOnly) {
  const auto multiplexer = RecordingMultiplexer::Create();
  pool.SetMultiplexer(multiplexer.Get());
  Submit(1, {.data = {}, .time = 5});
  Submit(2, {.data = {1, 2, 3}, .time = 9, .decodeTime = 3, .frameType = MFX_FRAMETYPE_IDR});
  ASSERT_EQ(pool.SynchronizeFirstTask(), MFX_ERR_NONE);
  ASSERT_EQ(pool.SynchronizeFirstTask(), MFX_ERR_NONE);
  const auto units = multiplexer->Units();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].time, 9);
  // Without picture types the decode time arrives as the presentation time, 9, and the scripted 3
  // is dropped.
  EXPECT_EQ(units[0].decodeTime, 9);
  EXPECT_EQ(units[0].pictureType, TeskPicture_Unknown);
}

TEST_F(QsvEncTaskPool, FailedWaitsAndRefusedPicturesKeepTheTaskInFlight) {
  const auto multiplexer = RecordingMultiplexer::Create();
  pool.SetMultiplexer(multiplexer.Get());
  Submit(1, {.status = MFX_WRN_IN_EXECUTION, .data = {1}});
  EXPECT_EQ(pool.SynchronizeFirstTask(), MFX_WRN_IN_EXECUTION);
  EXPECT_TRUE(logger->Contains(
      Level::Error,
      L"CQSVEncTaskPool::SynchronizeFirstTask() - m_pMFXSession->SyncOperation() failed 1, m_TaskBufferStart 0"));
  // Slot 0 is still taken after the failed wait, so the next free one is 1.
  EXPECT_EQ(pool.GetFreeTaskIndex(), 1u);
  {
    std::lock_guard hold(scriptLock);
    script.begin()->second.status = MFX_ERR_NONE;
  }
  // The wait now succeeds but the push is refused. The start has to stay at 0, or the picture
  // would be lost before the third try.
  multiplexer->AnswerPushesWith(static_cast<HRESULT>(0x80040503));
  EXPECT_EQ(pool.SynchronizeFirstTask(), MFX_ERR_UNKNOWN);
  EXPECT_TRUE(logger->Contains(Level::Error, L"m_pMultiplexer->SetVideoEsBuffer() failed 80040503"));
  EXPECT_EQ(pool.RingStart(), 0u);
  multiplexer->AnswerPushesWith(S_OK);
  EXPECT_EQ(pool.SynchronizeFirstTask(), MFX_ERR_NONE);
}

// Simulated time that jumps a minute at every look of the watchdog until it is told to stop jumping.
class JumpingClock final : public WatchdogClock {
 public:
  ULONGLONG NowMs() override {
    std::lock_guard held(lock_);
    return now_;
  }
  bool WaitForStop(platform::Event& stop, DWORD ms) override {
    {
      std::lock_guard held(lock_);
      // Each look adds 30000 ms of simulated time while the real wait below lasts a hundredth of
      // what was asked. The lock is released first, so NowMs is not blocked meanwhile.
      now_ += 30000;
    }
    return stop.Wait(ms / 100) == WAIT_OBJECT_0;
  }

 private:
  std::mutex lock_;
  ULONGLONG now_ = 0;
};

TEST_F(QsvEncTaskPool, AWaitThatHangsShowsInTheWatchdogsLine) {
  const auto watchdogLog = RecordingTeskLogger::Create();
  auto watchdog = std::make_shared<CCallStatusMonitor>(watchdogLog.Get(), std::make_shared<JumpingClock>());
  ASSERT_EQ(watchdog->Start(), S_OK);
  CQSVEncTaskPool watched(watchdog);
  ASSERT_EQ(watched.Init(session, 4, 64, logger.Get()), MFX_ERR_NONE);
  const auto multiplexer = RecordingMultiplexer::Create();
  watched.SetMultiplexer(multiplexer.Get());
  CQSVEncTask* task = nullptr;
  ASSERT_EQ(watched.GetFreeTask(&task), MFX_ERR_NONE);
  task->syncPoint = reinterpret_cast<mfxSyncPoint>(std::uintptr_t{1});
  script[task->syncPoint] = {.data = {1}, .bitstream = &task->bitstream};
  // Holds the wait open until the warning appears. The 5000 rounds bound it, so a silent watchdog
  // fails the check below and does not hang the test.
  duringSync = [&] {
    for (int i = 0; i < 5000 && !watchdogLog->Contains(Level::Warn, L"Last status too slow"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  ASSERT_EQ(watched.SynchronizeFirstTask(), MFX_ERR_NONE);
  EXPECT_TRUE(watchdogLog->Contains(Level::Warn, L"Last status too slow - [m_pMFXSession->SyncOperation()]"));
  EXPECT_EQ(multiplexer->Units().size(), 1u);
}

}  // namespace
