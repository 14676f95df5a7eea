/*
 * Checks that opening an H.264 decoder through OpenWithDecodeThreads gives the threads it starts a
 * higher niceness than the opening thread, whose own niceness must not change. A helper opens the
 * decoder on a separate thread and compares the process's thread list before and after. The test
 * then holds the recorded values against the expected ones.
 */
#include "platform/codecsdk/DecodeThreads.h"

#include <sys/resource.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using platform::codecsdk::DecodeThreadCount;
using platform::codecsdk::OpenWithDecodeThreads;

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;

std::set<pid_t> ThreadsOfThisProcess() {
  std::set<pid_t> threads;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    threads.insert(static_cast<pid_t>(std::stoi(entry.path().filename().string())));
  return threads;
}

// What an open on a thread of the given niceness leaves: the niceness of
// that thread afterwards, and of every thread the open started. Raising a
// thread's niceness needs no privilege.
struct OpenSeen {
  int opened = -1;
  int callerAfter = -100;
  std::set<int> startedNiceness;
  size_t started = 0;
};

OpenSeen OpenFromThreadOfNiceness(int niceness) {
  OpenSeen seen;
  // Linux keeps niceness per thread, so a short-lived thread can be niced without affecting the
  // rest of the test run. A failed ASSERT leaves only this lambda; opened then stays -1, which the
  // test's EXPECT_GE reports.
  std::thread caller([&] {
    if (getpriority(PRIO_PROCESS, 0) != niceness) {
      ASSERT_EQ(setpriority(PRIO_PROCESS, 0, niceness), 0);
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    ASSERT_NE(codec, nullptr);
    const CodecContext context(avcodec_alloc_context3(codec));
    ASSERT_NE(context, nullptr);
    // Taken on the caller thread itself, so the caller is not counted as started. The context
    // lives to the end of the lambda, which keeps the decoder's threads listed below.
    const std::set<pid_t> before = ThreadsOfThisProcess();
    seen.opened = OpenWithDecodeThreads(context.get(), codec);
    for (const pid_t thread : ThreadsOfThisProcess()) {
      if (before.count(thread)) continue;
      ++seen.started;
      seen.startedNiceness.insert(getpriority(PRIO_PROCESS, static_cast<id_t>(thread)));
    }
    seen.callerAfter = getpriority(PRIO_PROCESS, 0);
  });
  caller.join();
  return seen;
}

TEST(DecodeThreads, TheDecodersThreadsRunBelowTheOpenersPriorityAndTheOpenerKeepsItsOwn) {
  if (DecodeThreadCount() < 2) GTEST_SKIP() << "one core: the decoder starts no threads";
  struct Case {
    int caller;
    int decoders;
  };
  // The tests may run niced themselves; the second case tops out at the
  // lowest priority.
  const int inherited = getpriority(PRIO_PROCESS, 0);
  // With an inherited niceness of 0 the cases are 0 to 10 and 14 to 19, because 14 + 10 would pass
  // the maximum of 19.
  for (const Case& c : {Case{inherited, std::min(inherited + 10, 19)}, Case{std::max(inherited, 14), 19}}) {
    SCOPED_TRACE(c.caller);
    const OpenSeen seen = OpenFromThreadOfNiceness(c.caller);
    EXPECT_GE(seen.opened, 0);
    EXPECT_EQ(seen.callerAfter, c.caller);
    EXPECT_GE(seen.started, static_cast<size_t>(DecodeThreadCount()));
    EXPECT_EQ(seen.startedNiceness, std::set<int>{c.decoders});
  }
}

}  // namespace
