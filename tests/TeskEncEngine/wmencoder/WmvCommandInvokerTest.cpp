// The Windows Media encoder's command thread: commands from several
// threads run one at a time on the one thread, each submitter gets its own
// result, and stopping while commands are submitted leaves none waiting.

#include "TeskEncEngine/wmencoder/CWmvCommandInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Returns its own value and notes the thread it ran on and whether another
// command was running at the same time.
class EchoCommand final : public CWmvCommandBase {
 public:
  EchoCommand(HRESULT value, std::atomic<int>& running, std::atomic<bool>& overlapped)
      : value_(value), running_(running), overlapped_(overlapped) {}
  std::thread::id ranOn;

 protected:
  HRESULT Execute(CWmvCommandInvoker&) override {
    if (running_.fetch_add(1) != 0) overlapped_ = true;
    ranOn = std::this_thread::get_id();
    running_.fetch_sub(1);
    return value_;
  }

 private:
  const HRESULT value_;
  std::atomic<int>& running_;
  std::atomic<bool>& overlapped_;
};

TEST(WmvCommandInvoker, TwoSubmittersEachGetTheirOwnResultsFromOneThread) {
  std::shared_ptr<CWmvCommandInvoker> invoker;
  ASSERT_EQ(CWmvCommandInvoker::Create(invoker), S_OK);
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  constexpr int kCommands = 500;
  std::vector<std::thread::id> threads[2];
  bool allOwn[2] = {true, true};
  std::vector<std::thread> submitters;
  for (int who = 0; who < 2; ++who)
    submitters.emplace_back([&, who] {
      for (int i = 0; i < kCommands; ++i) {
        const HRESULT value = who * 100000 + i;
        const auto command = std::make_shared<EchoCommand>(value, running, overlapped);
        if (invoker->Submit(command) != value) allOwn[who] = false;
        threads[who].push_back(command->ranOn);
      }
    });
  for (auto& submitter : submitters) submitter.join();
  EXPECT_TRUE(allOwn[0]);
  EXPECT_TRUE(allOwn[1]);
  EXPECT_FALSE(overlapped.load());
  const std::thread::id worker = threads[0].front();
  EXPECT_NE(worker, std::this_thread::get_id());
  for (const auto& ids : threads)
    for (const auto& id : ids) ASSERT_EQ(id, worker);
}

TEST(WmvCommandInvoker, ACommandAfterShutdownIsRefusedAtOnce) {
  std::shared_ptr<CWmvCommandInvoker> invoker;
  ASSERT_EQ(CWmvCommandInvoker::Create(invoker), S_OK);
  invoker->Shutdown();
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  const auto command = std::make_shared<EchoCommand>(S_OK, running, overlapped);
  EXPECT_EQ(invoker->Submit(command), E_FAIL);
  EXPECT_EQ(command->ranOn, std::thread::id());
  invoker->Shutdown();
}

// Two threads submit while the invoker is stopped and let go: every submit
// returns, with the command's result when it ran and E_FAIL when it came
// too late.
TEST(WmvCommandInvoker, StoppingWhileTwoThreadsSubmitLeavesNoneWaiting) {
  for (int round = 0; round < 1000; ++round) {
    std::shared_ptr<CWmvCommandInvoker> invoker;
    ASSERT_EQ(CWmvCommandInvoker::Create(invoker), S_OK);
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> submitters;
    for (int who = 0; who < 2; ++who)
      submitters.emplace_back([invoker, &running, &overlapped, &wrong, who] {
        for (int i = 0; i < 20; ++i) {
          const auto command = std::make_shared<EchoCommand>(who + 7, running, overlapped);
          const HRESULT result = invoker->Submit(command);
          const bool ran = command->ranOn != std::thread::id();
          if (ran ? result != who + 7 : result != E_FAIL) ++wrong;
        }
      });
    invoker->Shutdown();
    invoker.reset();
    for (auto& submitter : submitters) submitter.join();
    ASSERT_EQ(wrong.load(), 0) << round;
    ASSERT_FALSE(overlapped.load()) << round;
  }
}

}  // namespace
