#pragma once

#include <deque>
#include <thread>
#include <vector>

#include "RovaThreadPool.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CRovaThreadPool final : public platform::ComObject<IRovaThreadPool> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaThreadPool** out, INT threadCount, IRovaLogger* logger);

  explicit CRovaThreadPool(IRovaLogger* logger);
  ~CRovaThreadPool() override;

  HRESULT Submit(RovaThreadPoolTask function, void* context) noexcept override;

 private:
  struct THREAD_POOL_TASK {
    RovaThreadPoolTask function;
    void* context;
  };

  [[nodiscard]] HRESULT StartWorkers(INT count);
  void RunWorker();
  [[nodiscard]] bool TakeTask(THREAD_POOL_TASK& task);

  // Kept for the pool's life; the pool logs nothing itself.
  platform::ComPtr<IRovaLogger> logger_;
  platform::Event stop_{platform::Event::ResetMode::Manual};
  platform::Event work_{platform::Event::ResetMode::Automatic};
  CCritSec lock_;
  std::deque<THREAD_POOL_TASK> tasks_;
  std::vector<std::thread> workers_;
};
