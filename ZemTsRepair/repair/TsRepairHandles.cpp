#include "ZemTsRepair/repair/TsRepairHandles.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace {

struct OpenHandles {
  std::mutex lock;
  std::map<void*, std::shared_ptr<TsRepairHandle>> handles;
  // Handles are numbers never given out twice, not addresses: a handle kept
  // after its close cannot name a later context that reuses the memory.
  std::uintptr_t lastHandle = 0;
};

OpenHandles& Handles() {
  static OpenHandles handles;
  return handles;
}

}  // namespace

void* OpenTsRepairHandle(std::shared_ptr<TsRepairHandle> handle) {
  OpenHandles& open = Handles();
  std::lock_guard guard(open.lock);
  void* key = reinterpret_cast<void*>(++open.lastHandle);
  open.handles.emplace(key, std::move(handle));
  return key;
}

std::shared_ptr<TsRepairHandle> FindTsRepairHandle(void* handle) {
  OpenHandles& open = Handles();
  std::lock_guard guard(open.lock);
  auto found = open.handles.find(handle);
  return found == open.handles.end() ? nullptr : found->second;
}

bool CloseTsRepairHandle(void* handle) {
  OpenHandles& open = Handles();
  std::shared_ptr<TsRepairHandle> closing;
  {
    std::lock_guard guard(open.lock);
    auto found = open.handles.find(handle);
    if (found == open.handles.end()) return false;
    closing = std::move(found->second);
    open.handles.erase(found);
  }
  // The context ends here, outside the lock, unless a call still holds it.
  return true;
}
