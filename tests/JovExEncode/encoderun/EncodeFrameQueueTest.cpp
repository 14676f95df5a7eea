// The hand-over of a section's frames to the queue thread: order and index
// kept, no pixel copied on the way, every queued frame processed before the
// thread ends, a wait for a free frame that sleeps until one comes back or
// a stop ends it, and a failing pipeline that ends the section with its
// failure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "JovExEncode/encoderun/CEncodeFrameQueue.h"
#include "JovExEncode/videopipeline/CFramePipeline.h"
#include "support/ThreadSleeps.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaVideoInfo> Format() {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(S_OK, CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr));
  EXPECT_EQ(S_OK, format->SetFourCC(VideoFourCC_NV12));
  format->SetSize(RovaMakePair(32, 16));
  return format;
}

ComPtr<IRovaVideoFrame> Frame(IRovaVideoInfo* format) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(S_OK, CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr));
  return frame;
}

BYTE* Pixels(IRovaVideoFrame* frame) {
  return platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame)->GetBufferPointer();
}

INT IndexOf(IRovaVideoFrame* frame) {
  ComPtr<IRovaUserData> data;
  EXPECT_EQ(S_OK, frame->GetUserData(data.ReleaseAndGetAddressOf()));
  UINT64 value = 0;
  EXPECT_EQ(S_OK, data->GetValue(kFrameIndexKey, &value));
  return static_cast<INT>(value);
}

TEST(EncodeFrameQueue, ProcessesEveryQueuedFrameInOrderWithItsIndexAndItsOwnPixels) {
  CTeskLog log;
  CEncodeFrameQueue queue(log);
  auto format = Format();
  std::mutex lock;
  std::vector<std::pair<INT, BYTE>> seen;
  std::atomic<bool> hold{true};
  ASSERT_EQ(S_OK, queue.CreateEncodeQueueThread(format.Get(), nullptr, [&](IRovaVideoFrame* frame) {
    while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::lock_guard guard(lock);
    seen.emplace_back(IndexOf(frame), Pixels(frame)[0]);
    return S_OK;
  }));
  platform::Event stop(platform::Event::ResetMode::Manual);
  auto frame = Frame(format.Get());
  // 16 frames fit while the queue thread holds the first; the rest wait.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hold = false;
  });
  for (INT i = 0; i < 40; ++i) {
    BYTE* before = Pixels(frame.Get());
    before[0] = static_cast<BYTE>(i);
    ASSERT_EQ(S_OK, queue.QueueFrame(frame.Get(), 100 + i, stop));
    EXPECT_NE(before, Pixels(frame.Get())) << "the read frame gets a spare buffer, not a copy";
  }
  release.join();
  queue.StopEncodeQueueThread();
  ASSERT_EQ(40u, seen.size()) << "every queued frame is processed before the thread ends";
  for (INT i = 0; i < 40; ++i) {
    EXPECT_EQ(100 + i, seen[static_cast<size_t>(i)].first);
    EXPECT_EQ(i, seen[static_cast<size_t>(i)].second);
  }
  EXPECT_EQ(S_OK, queue.Error());
}

TEST(EncodeFrameQueue, AStopEndsTheWaitForAFreeFrame) {
  CTeskLog log;
  CEncodeFrameQueue queue(log);
  auto format = Format();
  std::atomic<bool> hold{true};
  ASSERT_EQ(S_OK, queue.CreateEncodeQueueThread(format.Get(), nullptr, [&](IRovaVideoFrame*) {
    while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return S_OK;
  }));
  platform::Event stop(platform::Event::ResetMode::Manual);
  auto frame = Frame(format.Get());
  for (INT i = 0; i < 16; ++i) ASSERT_EQ(S_OK, queue.QueueFrame(frame.Get(), i, stop));
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.Set();
  });
  EXPECT_EQ(E_ABORT, queue.QueueFrame(frame.Get(), 16, stop)) << "the pool is full and stays full";
  stopper.join();
  hold = false;
  queue.StopEncodeQueueThread();
}

// Reading usually outruns encoding, so the read side spends much of a run
// waiting for a free frame: it sleeps until one comes back, and does not
// wake again and again to look. The reader is taken to sleep through a
// wait when its count of sleeps stays the same over 40 looks in a row (a
// reader that looks every millisecond changes it at every look).
TEST(EncodeFrameQueue, AWaitForAFreeFrameSleepsUntilOneComesBack) {
  CTeskLog log;
  CEncodeFrameQueue queue(log);
  auto format = Format();
  std::mutex lock;
  std::condition_variable released;
  bool hold = true;
  ASSERT_EQ(S_OK, queue.CreateEncodeQueueThread(format.Get(), nullptr, [&](IRovaVideoFrame*) {
    std::unique_lock wait(lock);
    released.wait(wait, [&] { return !hold; });
    return S_OK;
  }));
  platform::Event stop(platform::Event::ResetMode::Manual);
  auto frame = Frame(format.Get());
  for (INT i = 0; i < 16; ++i) ASSERT_EQ(S_OK, queue.QueueFrame(frame.Get(), i, stop));
  std::atomic<pid_t> reader{0};
  HRESULT queued = E_FAIL;
  std::thread reading([&] {
    reader = gettid();
    queued = queue.QueueFrame(frame.Get(), 16, stop);
  });
  ASSERT_TRUE(WaitFor([&] { return reader.load() != 0; }));
  long seen = -1;
  int quietLooks = 0;
  EXPECT_TRUE(WaitFor([&] {
    const long now = SleepsOfThread(reader);
    quietLooks = now == seen ? quietLooks + 1 : 0;
    seen = now;
    return quietLooks >= 40;
  })) << "the reader keeps waking while it waits for a free frame";
  {
    const std::lock_guard guard(lock);
    hold = false;
  }
  released.notify_all();
  reading.join();
  EXPECT_EQ(S_OK, queued) << "the frame given back is taken";
  queue.StopEncodeQueueThread();
}

TEST(EncodeFrameQueue, AFailingPipelineEndsTheSectionWithItsFailure) {
  CTeskLog log;
  CEncodeFrameQueue queue(log);
  auto format = Format();
  std::atomic<int> processed{0};
  constexpr HRESULT kRefused = static_cast<HRESULT>(0x80040506);
  ASSERT_EQ(S_OK, queue.CreateEncodeQueueThread(format.Get(), nullptr, [&](IRovaVideoFrame* frame) {
    ++processed;
    return IndexOf(frame) == 3 ? kRefused : S_OK;
  }));
  platform::Event stop(platform::Event::ResetMode::Manual);
  auto frame = Frame(format.Get());
  HRESULT hr = S_OK;
  for (INT i = 0; i < 1000 && SUCCEEDED(hr); ++i) {
    hr = queue.QueueFrame(frame.Get(), i, stop);
    if (SUCCEEDED(hr)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(kRefused, hr) << "reading stops at the queue's failure";
  queue.StopEncodeQueueThread();
  EXPECT_EQ(kRefused, queue.Error());
  EXPECT_EQ(4, processed.load()) << "frames queued after the failure are not handed on";
}

}  // namespace
