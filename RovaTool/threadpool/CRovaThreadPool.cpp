#include "RovaTool/threadpool/CRovaThreadPool.h"

#include <array>
#include <system_error>

#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

HRESULT CRovaThreadPool::Create(IRovaThreadPool** out, INT threadCount, IRovaLogger* logger) {
  return platform::CreateComObject<CRovaThreadPool>(
      out, [threadCount](CRovaThreadPool& pool) { return pool.StartWorkers(threadCount); }, logger);
}

CRovaThreadPool::CRovaThreadPool(IRovaLogger* logger) : logger_(logger) {}

// Every worker ends at its next look at the stop event; one that is running
// tasks first runs all it can still take. Tasks left in the queue are dropped.
CRovaThreadPool::~CRovaThreadPool() {
  stop_.Set();
  for (std::thread& worker : workers_) worker.join();
}

HRESULT CRovaThreadPool::StartWorkers(INT count) {
  try {
    workers_.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
    for (INT i = 0; i < count; ++i) workers_.emplace_back([this] { RunWorker(); });
  } catch (const std::system_error&) {
    // The workers already started are stopped by the destructor.
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CRovaThreadPool::Submit(RovaThreadPoolTask function, void* context) noexcept {
  return platform::GuardResult([&] {
    {
      CAutoLock hold(&lock_);
      tasks_.push_back({function, context});
    }
    work_.Set();
    return S_OK;
  });
}

void CRovaThreadPool::RunWorker() {
  platform::SetCurrentThreadName(L"Thread pool WorkerThread");
  // The stop event comes first, so it wins when both are set.
  const std::array<platform::Event*, 2> events{&stop_, &work_};
  while (platform::WaitForMultipleEvents(events, false, INFINITE) == WAIT_OBJECT_0 + 1) {
    THREAD_POOL_TASK task;
    while (TakeTask(task)) {
      if (task.function) task.function(task.context);
    }
  }
}

// A burst of submissions may have woken one worker only: while tasks remain
// behind the one taken, another idle worker is woken to share them.
bool CRovaThreadPool::TakeTask(THREAD_POOL_TASK& task) {
  CAutoLock hold(&lock_);
  if (tasks_.empty()) return false;
  task = tasks_.front();
  tasks_.pop_front();
  if (!tasks_.empty()) work_.Set();
  return true;
}

PLATFORM_EXPORT HRESULT CreateRovaThreadPool(IRovaThreadPool** out, INT threadCount, IRovaLogger* logger) {
  return CRovaThreadPool::Create(out, threadCount, logger);
}
