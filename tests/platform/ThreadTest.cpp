#include "platform/win/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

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
  std::wstring full;
  EXPECT_EQ(KernelNameAfterNaming(L"PreviewThread", full), "PreviewThread");
  EXPECT_EQ(KernelNameAfterNaming(L"Thread pool WorkerThread", full), "Thread pool Wor");
  EXPECT_EQ(full, L"Thread pool WorkerThread");
  // A multi-byte character is dropped whole rather than cut.
  EXPECT_EQ(KernelNameAfterNaming(L"abcdefghijklmn\u00e9x", full), "abcdefghijklmn");
}

TEST(TickCount, IsMonotonicMilliseconds) {
  const ULONGLONG first = platform::GetTickCount64();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const ULONGLONG second = platform::GetTickCount64();
  EXPECT_GE(second - first, 20u);
  EXPECT_LT(second - first, 5000u);
}

}  // namespace
