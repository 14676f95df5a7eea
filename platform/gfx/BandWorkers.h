#pragma once
// Threads kept to work through the bands of a job together with the thread
// that asks for it: each takes the next band nobody has taken until none is
// left, so a thread the system runs late takes fewer. The threads live as
// long as the object; jobs come from one thread at a time.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::gfx {

class BandWorkers {
 public:
  // helpers: the threads besides the caller's, fewer when the system
  // refuses one.
  explicit BandWorkers(int helpers);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  // Calls band(i) once for each i in [0, count) on the helpers and on this
  // thread; returns once every call has returned, throwing what the first
  // call to throw threw.
  void Run(int count, const std::function<void(int)>& band);

 private:
  void Serve();
  // Takes bands of the current job until none is left.
  void TakeBands(std::unique_lock<std::mutex>& hold);

  std::mutex lock_;
  std::condition_variable started_;
  std::condition_variable finished_;
  bool quit_ = false;
  std::uint64_t job_ = 0;
  const std::function<void(int)>* band_ = nullptr;
  int count_ = 0;
  int next_ = 0;
  int inProgress_ = 0;
  std::exception_ptr failure_;  // of the current job
  std::vector<std::thread> threads_;
};

// Calls convert(band, first, last) for the rows [first, last) of each of
// bands bands of rows, on workers and this thread; workers are made for the
// most bands any conversion takes when a job first has more than one.
void RunInBands(std::unique_ptr<BandWorkers>& workers, int rows, int bands,
                const std::function<void(int, int, int)>& convert);

}  // namespace platform::gfx
