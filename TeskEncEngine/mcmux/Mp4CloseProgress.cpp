/*
 * Watches a file grow on a thread of its own and reports its size as a share of the expected bytes
 * to the status setter, the callback and the log. Start launches the thread; Finish, also run by
 * the destructor, ends and joins it, so the callback's context must live until then.
 */
#include "TeskEncEngine/mcmux/Mp4CloseProgress.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/win/Thread.h"

namespace {

constexpr ULONGLONG kLogIntervalMs = 60000;

}  // namespace

Mp4CloseProgress::Mp4CloseProgress(const CTeskLog& log, std::wstring path, INT64 totalBytes,
                                   TeskCloseProgressCallback callback, void* context, StatusSetter status,
                                   DWORD intervalMs)
    : log_(log),
      path_(std::move(path)),
      totalBytes_(totalBytes),
      callback_(callback),
      context_(context),
      status_(std::move(status)),
      intervalMs_(intervalMs) {}

Mp4CloseProgress::~Mp4CloseProgress() { Finish(); }

void Mp4CloseProgress::Start() {
  thread_ = std::thread([this] { Watch(); });
}

void Mp4CloseProgress::Finish() {
  // Wakes the wait at once instead of letting the interval run out. A second Finish finds nothing
  // to join.
  done_.Set();
  if (thread_.joinable()) thread_.join();
}

void Mp4CloseProgress::Watch() {
  // The descriptor follows the same file even if it is renamed. If it cannot be opened, no
  // progress is reported.
  const int fd = ::open(platform::PathFromWide(path_).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ULONGLONG logged = platform::GetTickCount64();
  INT64 lastSize = -1;
  while (done_.Wait(intervalMs_) == WAIT_TIMEOUT) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) continue;
    const auto size = static_cast<INT64>(info.st_size);
    const double percent = totalBytes_ > 0 ? static_cast<double>(size) * 100.0 / static_cast<double>(totalBytes_) : 0;
    // Reported only when the size has changed, in thousandths: 500 of 2000 bytes is 25 %, passed
    // as 250.
    if (size != lastSize) {
      lastSize = size;
      const std::wstring text = platform::FormatWide(L"mp4MuxDone (%.2f%%)", percent);
      status_(text.c_str());
      if (callback_) callback_(1, static_cast<INT>(percent * 10), 0, context_);
    }
    if (platform::GetTickCount64() - logged > kLogIntervalMs) {
      log_.Info(L"mp4 session closing (%.2f%%)", percent);
      logged = platform::GetTickCount64();
    }
  }
  if (callback_) callback_(1, 1000, 0, context_);
  ::close(fd);
}
