#include "platform/codecsdk/DecodeThreads.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

namespace platform::codecsdk {

namespace {

// Added to the caller's niceness: a weight of about a tenth of the caller's,
// so that a woken thread of normal priority is chosen before them, while
// they still take whatever the machine leaves.
constexpr int kDecodeNiceness = 10;
constexpr int kLowestPriority = 19;

}  // namespace

int DecodeThreadCount() {
  constexpr unsigned kMostThreads = 8;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
}

int OpenWithDecodeThreads(AVCodecContext* context, const AVCodec* codec) {
  context->thread_count = DecodeThreadCount();
  // libavcodec starts the decoder's threads inside avcodec_open2 and they
  // take the niceness of the thread that starts them, so the open runs on a
  // thread of its own whose niceness is raised; Linux keeps niceness per
  // thread, and an unprivileged thread could not lower it again.
  int opened = AVERROR(EINVAL);
  try {
    std::thread opener([&] {
      errno = 0;
      const int inherited = getpriority(PRIO_PROCESS, 0);
      if (errno == 0) setpriority(PRIO_PROCESS, 0, std::min(inherited + kDecodeNiceness, kLowestPriority));
      opened = avcodec_open2(context, codec, nullptr);
    });
    opener.join();
  } catch (const std::system_error&) {
    // No thread to open on: the decoder's threads run at the caller's priority.
    opened = avcodec_open2(context, codec, nullptr);
  }
  return opened;
}

}  // namespace platform::codecsdk
