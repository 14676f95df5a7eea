#include "common/engines/CCallStatusMonitor.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/ComObject.h"
#include "support/RecordingTeskLogger.h"

namespace {

using Level = RecordingTeskLogger::Level;

// Simulated time that moves only when the watchdog waits between looks.
// After `end` it reports the end and then waits for the real stop.
class SteppedClock final : public WatchdogClock {
 public:
  explicit SteppedClock(ULONGLONG end) : end_(end) {}

  ULONGLONG NowMs() override {
    std::lock_guard held(lock_);
    return now_;
  }
  bool WaitForStop(platform::Event& stop, DWORD ms) override {
    {
      std::lock_guard held(lock_);
      if (now_ < end_) {
        now_ += ms;
        return stop.Wait(0) == WAIT_OBJECT_0;
      }
      reachedEnd_ = true;
    }
    ended_.notify_all();
    stop.Wait();
    return true;
  }
  void WaitForTheEnd() {
    std::unique_lock held(lock_);
    ended_.wait(held, [this] { return reachedEnd_; });
  }

 private:
  const ULONGLONG end_;
  std::mutex lock_;
  std::condition_variable ended_;
  ULONGLONG now_ = 0;
  bool reachedEnd_ = false;
};

TEST(CallStatusMonitor, AHeldStatusIsReportedOnceAMinuteAndAnEmptyOneNever) {
  const struct {
    const wchar_t* status;
    std::size_t warnings;
  } cases[] = {{L"mp4MuxDone()", 2}, {L"", 0}};
  for (const auto& c : cases) {
    const auto logger = RecordingTeskLogger::Create();
    const auto clock = std::make_shared<SteppedClock>(150000);
    {
      CCallStatusMonitor monitor(logger.Get(), clock);
      monitor.SetStatus(c.status);
      ASSERT_EQ(monitor.Start(), S_OK);
      clock->WaitForTheEnd();
    }
    const std::vector<std::wstring> warnings = logger->Texts(Level::Warn);
    ASSERT_EQ(warnings.size(), c.warnings) << c.status;
    for (const std::wstring& warning : warnings) EXPECT_EQ(warning, L"Last status too slow - [mp4MuxDone()]");
  }
}

TEST(CallStatusMonitor, TheWarningsFallAboutAMinuteApart) {
  const auto clock = std::make_shared<SteppedClock>(150000);
  // A logger that stamps each warning with the simulated time.
  class Stamped final : public platform::ComObject<ITeskLogger> {
   public:
    explicit Stamped(SteppedClock& clock) : clock_(clock) {}
    HRESULT InfoLog(const wchar_t*, ...) noexcept override { return S_OK; }
    HRESULT DebugLog(const wchar_t*, ...) noexcept override { return S_OK; }
    HRESULT WarnLog(const wchar_t*, ...) noexcept override {
      times.push_back(clock_.NowMs());
      return S_OK;
    }
    HRESULT ErrorLog(const wchar_t*, ...) noexcept override { return S_OK; }
    std::vector<ULONGLONG> times;

   private:
    SteppedClock& clock_;
  };
  const platform::ComPtr<Stamped> logger(new Stamped(*clock));
  {
    CCallStatusMonitor monitor(logger.Get(), clock);
    monitor.SetStatus(L"mp4MuxDone()");
    ASSERT_EQ(monitor.Start(), S_OK);
    clock->WaitForTheEnd();
  }
  ASSERT_EQ(logger->times.size(), 2u);
  EXPECT_NEAR(static_cast<double>(logger->times[0]), 61000, 1500);
  EXPECT_NEAR(static_cast<double>(logger->times[1]), 121000, 2500);
}

TEST(CallStatusMonitor, AStatusThatChangesInTimeIsNeverReported) {
  const auto logger = RecordingTeskLogger::Create();
  CCallStatusMonitor monitor(logger.Get());
  ASSERT_EQ(monitor.Start(), S_OK);
  EXPECT_EQ(monitor.Start(), S_FALSE);  // one watchdog thread, however often started
  monitor.SetStatus(L"mp4MuxDone()");
  monitor.SetStatus(nullptr);
  EXPECT_TRUE(logger->Lines().empty());
}

TEST(CallStatusMonitor, ANeverStartedMonitorEndsWithoutAThread) {
  const auto logger = RecordingTeskLogger::Create();
  { CCallStatusMonitor monitor(logger.Get()); }
  { CCallStatusMonitor monitor(nullptr); }
  EXPECT_TRUE(logger->Lines().empty());
}

TEST(CallStatusMonitor, ManyThreadsSetTheStatusWhileTheWatchdogReadsIt) {
  const auto logger = RecordingTeskLogger::Create();
  // A clock that never ends keeps the watchdog looking as fast as it can.
  const auto clock = std::make_shared<SteppedClock>(~0ULL);
  CCallStatusMonitor monitor(logger.Get(), clock);
  ASSERT_EQ(monitor.Start(), S_OK);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&monitor, t] {
      const std::wstring mine = L"call " + std::to_wstring(t);
      for (int i = 0; i < 1000; ++i) monitor.SetStatus(i % 2 ? mine.c_str() : L"");
    });
  for (std::thread& thread : threads) thread.join();
  for (const std::wstring& warning : logger->Texts(Level::Warn))
    EXPECT_EQ(warning.rfind(L"Last status too slow - [call ", 0), 0u) << warning;
}

}  // namespace
