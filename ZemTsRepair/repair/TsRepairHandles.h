#pragma once
// The process's open repair contexts, by handle, under a lock. A context
// stays alive while a call holds it, so closing a handle another thread
// still uses only ends it once that call returns.

#include <memory>
#include <mutex>

#include "ZemTsRepair/repair/TsRepairContext.h"

struct TsRepairHandle {
  std::mutex lock;  // one call on the context at a time
  TsRepairContext context;

  explicit TsRepairHandle(const tagZemTsRepairParam& param) : context(param) {}
};

// The handle under which the context is now open.
void* OpenTsRepairHandle(std::shared_ptr<TsRepairHandle> handle);
// Null for a handle that is not open.
std::shared_ptr<TsRepairHandle> FindTsRepairHandle(void* handle);
// False for a handle that is not open.
[[nodiscard]] bool CloseTsRepairHandle(void* handle);
