#pragma once
// Work over a long clip list split into runs of neighbouring positions, one
// thread each: records made one after another lie near each other in
// memory, so each thread's walk is one the processor can fetch ahead of.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// Calls work(first, last) over runs that together cover 0 to count and
// returns once every run is done: on this thread alone up to
// singleThreadLimit, else on two to four threads (two on a machine of fewer
// cores). A run whose thread cannot be started is done on this thread; an
// exception of any run is thrown here once every thread has ended.
template <typename Work>
void ForEachRun(std::size_t count, std::size_t singleThreadLimit, const Work& work) {
  if (count <= singleThreadLimit) {
    work(std::size_t{0}, count);
    return;
  }
  const std::size_t runs = std::clamp(std::thread::hardware_concurrency(), 2u, 4u);
  const auto boundary = [&](std::size_t run) { return count * run / runs; };
  std::vector<std::exception_ptr> failures(runs);
  const auto doRun = [&](std::size_t run) {
    try {
      work(boundary(run), boundary(run + 1));
    } catch (...) {
      failures[run] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(runs);
  std::vector<std::size_t> leftOver;
  leftOver.reserve(runs);
  for (std::size_t run = 1; run < runs; ++run) {
    try {
      workers.emplace_back(doRun, run);
    } catch (const std::system_error&) {
      leftOver.push_back(run);
    }
  }
  doRun(0);
  for (const std::size_t run : leftOver) doRun(run);
  for (std::thread& worker : workers) worker.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}
