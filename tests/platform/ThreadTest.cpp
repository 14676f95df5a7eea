/*
 * Checks thread names, thread priority and the tick count against what Linux reports. Naming and
 * priority are tried on short-lived threads, joined before their results are read, so the test's
 * own thread stays as it was.
 */
#include "platform/win/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

namespace {

std::string KernelNameAfterNaming(const std::wstring& name, std::wstring& returned) {
  std::string kernelName;
  std::thread([&] {
    returned = platform::SetCurrentThreadName(name);
    char buffer[32] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    kernelName = buffer;
  }).join();
  return kernelName;
}

TEST(ThreadName, KernelKeepsFifteenBytesAndTheLogGetsTheWholeName) {
  struct Case {
    std::wstring name;
    std::string kernelName;
  };
  const Case cases[] = {
      {L"PreviewThread", "PreviewThread"},
      {L"Thread pool WorkerThread", "Thread pool Wor"},
      // A multi-byte character is dropped whole rather than cut, and kept when it fits.
      {L"abcdefghijklmn\u00e9x", "abcdefghijklmn"},
      {L"abcdefghijklm\u00e9x", "abcdefghijklm\xC3\xA9"},
      {L"abcdefghijk\U0001F600x", "abcdefghijk\xF0\x9F\x98\x80"},
      {L"abcdefghijkl\U0001F600", "abcdefghijkl"},
  };
  for (const Case& c : cases) {
    std::wstring full;
    EXPECT_EQ(KernelNameAfterNaming(c.name, full), c.kernelName);
    EXPECT_EQ(full, c.name);
  }
}

TEST(ThreadPriority, LowestLowersTheCallingThreadAlone) {
  // Linux keeps the nice value per thread, hence the thread id. 19 is the weakest priority.
  const int before = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  int lowered = 0;
  std::thread([&] {
    platform::SetCurrentThreadLowestPriority();
    lowered = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  }).join();
  EXPECT_EQ(lowered, 19);
  EXPECT_EQ(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())), before);
}

TEST(TickCount, IsMonotonicMilliseconds) {
  const ULONGLONG first = platform::GetTickCount64();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const ULONGLONG second = platform::GetTickCount64();
  EXPECT_GE(second - first, 20u);
  // The upper bound catches a wrong unit: 20 ms counted in microseconds would give 20,000.
  EXPECT_LT(second - first, 5000u);
}

}  // namespace
