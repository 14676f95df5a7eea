#pragma once
// Waiting in a test for what another thread or process does: the condition
// is asked again until it holds or a cap passes that only a hung run meets,
// so a machine busy with other work makes a test slower, never red.

#include <chrono>
#include <thread>

// Long enough for a run under the sanitizers with every core taken.
inline constexpr std::chrono::milliseconds kWaitCap = std::chrono::minutes(2);
inline constexpr int kWaitCapMs = static_cast<int>(kWaitCap.count());

// True once done() holds; false when it still does not after the cap (a
// caller that checks the state itself afterwards may drop the answer).
// between() runs before each new look (a test with windows processes its
// events there).
template <class Done, class Between>
bool WaitFor(Done&& done, std::chrono::milliseconds cap, Between&& between) {
  const auto end = std::chrono::steady_clock::now() + cap;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    between();
  }
  return true;
}

template <class Done>
bool WaitFor(Done&& done, std::chrono::milliseconds cap = kWaitCap) {
  return WaitFor(done, cap, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
}
