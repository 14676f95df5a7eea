/*
 * Shares a job's bands between kept helper threads and the caller. Run publishes the job's fields
 * under lock_, wakes helpers and joins in through TakeBands, where each thread claims the next
 * index; the last band to end wakes Run. The lock is dropped while a band's function runs, so
 * bands overlap but the bookkeeping does not.
 */
#include "platform/gfx/BandWorkers.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <utility>

#include "platform/gfx/ConversionBands.h"
#include "platform/win/Thread.h"

namespace platform::gfx {

BandWorkers::BandWorkers(int helpers) {
  for (int i = 0; i < helpers; ++i) {
    try {
      threads_.emplace_back(&BandWorkers::Serve, this);
    } catch (const std::system_error&) {
      // The bands a missing thread would take fall to the others.
      break;
    }
  }
}

BandWorkers::~BandWorkers() {
  {
    std::lock_guard hold(lock_);
    quit_ = true;
  }
  started_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void BandWorkers::Run(int count, const std::function<void(int)>& band) {
  std::unique_lock hold(lock_);
  band_ = &band;
  count_ = count;
  next_ = 0;
  // Helpers compare this number with the last one they saw, which tells a new job from a spurious
  // wakeup.
  ++job_;
  // A helper that has no band to take would only wake to find none.
  const auto woken = std::min(std::size_t(std::max(count - 1, 0)), threads_.size());
  for (std::size_t i = 0; i < woken; ++i) started_.notify_one();
  TakeBands(hold);
  finished_.wait(hold, [this] { return inProgress_ == 0; });
  band_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BandWorkers::Serve() {
  platform::SetCurrentThreadName(L"ConvertBandThread");
  std::unique_lock hold(lock_);
  std::uint64_t seen = 0;
  for (;;) {
    started_.wait(hold, [&] { return quit_ || job_ != seen; });
    if (quit_) return;
    seen = job_;
    TakeBands(hold);
  }
}

void BandWorkers::TakeBands(std::unique_lock<std::mutex>& hold) {
  while (next_ < count_) {
    const int taken = next_++;
    // Run keeps the function alive until inProgress_ is back at 0, so the reference outlasts the
    // unlock.
    const std::function<void(int)>& band = *band_;
    ++inProgress_;
    hold.unlock();
    std::exception_ptr failure;
    try {
      band(taken);
    } catch (...) {
      failure = std::current_exception();
    }
    hold.lock();
    if (failure && !failure_) failure_ = failure;
    if (--inProgress_ == 0 && next_ >= count_) finished_.notify_all();
  }
}

void RunInBands(std::unique_ptr<BandWorkers>& workers, int rows, int bands,
                const std::function<void(int, int, int)>& convert) {
  // Rounds up so that the bands cover every row: 5 rows in 4 bands give 2 rows each, [0,2), [2,4),
  // [4,5) and an empty [5,5).
  const int bandRows = (rows + bands - 1) / bands;
  const auto band = [&](int index) {
    const int first = std::min(rows, index * bandRows);
    convert(index, first, std::min(rows, first + bandRows));
  };
  if (bands == 1) return band(0);
  if (!workers) workers = std::make_unique<BandWorkers>(MostConversionBands() - 1);
  workers->Run(bands, band);
}

}  // namespace platform::gfx
