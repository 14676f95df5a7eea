#pragma once
// Blocks of bytes written out in the order they are queued, on a thread of
// its own, so that the owner fills the next block while the system takes
// the last one. A few blocks circulate: a queued block comes back empty
// once it is written, and the owner waits for one only while all of them
// are queued. The first failed write is kept; the blocks queued after it
// are dropped.
//
// Threads: one owner thread queues, takes blocks and drains; the write
// callback runs on the writing thread only.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/com/Result.h"

class WriteBehind {
 public:
  // Writes one block; its failure ends the writing.
  using WriteBlock = std::function<HRESULT(const std::uint8_t* data, std::size_t size)>;

  // blockSize is the size of each block handed out, at most blocks of them.
  WriteBehind(WriteBlock write, std::size_t blockSize, std::size_t blocks);
  // Writes out what is queued.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // An empty block of at least blockSize bytes, once one is free.
  std::vector<std::uint8_t> Take();
  // The first filled bytes of the block are written after those queued before.
  void Queue(std::vector<std::uint8_t> block, std::size_t filled);
  // Waits until everything queued is written: the first failure, or S_OK.
  [[nodiscard]] HRESULT Drain();
  // The first failure so far, or S_OK.
  HRESULT Failure() const;

 private:
  struct Entry {
    std::vector<std::uint8_t> block;
    std::size_t filled;
  };

  void Run();

  const WriteBlock write_;
  const std::size_t blockSize_;
  const std::size_t blocks_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Entry> queue_;
  std::vector<std::vector<std::uint8_t>> free_;
  std::size_t made_ = 0;
  bool writing_ = false;
  bool halting_ = false;
  HRESULT failure_ = S_OK;
  std::thread thread_;
};
