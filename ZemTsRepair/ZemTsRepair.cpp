// The exports of the transport-stream repair library. No exception leaves
// them: a failed analysis or allocation is ZEM_TS_REPAIR_E_EXCEPTION.

#include "ZemTsRepair.h"

#include <memory>
#include <mutex>

#include "ZemTsRepair/repair/TsRepairHandles.h"
#include "platform/com/Result.h"

// *handle is assigned only after the open has succeeded, so on an exception it keeps its old
// value.
PLATFORM_EXPORT std::int32_t ZemTsRepairOpen(void** handle, const tagZemTsRepairParam* param) {
  if (handle == nullptr || param == nullptr) return E_INVALIDARG;
  try {
    *handle = OpenTsRepairHandle(std::make_shared<TsRepairHandle>(*param));
    return S_OK;
  } catch (...) {
    return ZEM_TS_REPAIR_E_EXCEPTION;
  }
}

PLATFORM_EXPORT std::int32_t ZemTsRepairPutData(void* handle, std::uint8_t* data, std::uint32_t length) {
  // The shared_ptr keeps the object alive until this call returns, even if another thread closes
  // the handle in the meantime.
  const std::shared_ptr<TsRepairHandle> open = FindTsRepairHandle(handle);
  if (open == nullptr) return E_POINTER;
  std::int32_t result = S_OK;
  {
    std::lock_guard guard(open->lock);
    try {
      // The result is kept rather than returned at once, because Report has to run after the lock
      // is released. Report therefore also follows a Repair that returned an error code, but not
      // one that threw.
      result = open->context.Repair(data, length);
    } catch (...) {
      return ZEM_TS_REPAIR_E_EXCEPTION;
    }
  }
  // Outside the context's lock, so the callback may use the handle itself.
  open->context.Report(data, length);
  return result;
}

PLATFORM_EXPORT std::int32_t ZemTsRepairParseVideoEsData(void* handle, const std::uint8_t* data, std::uint32_t length,
                                                         tagZemTsRepairFrameInfo* info) {
  const std::shared_ptr<TsRepairHandle> open = FindTsRepairHandle(handle);
  if (open == nullptr) return E_POINTER;
  // This is the lock ZemTsRepairPutData takes for Repair, so the two never work on one context at
  // the same time.
  std::lock_guard guard(open->lock);
  try {
    return open->context.ParseVideoEsData(data, length, info);
  } catch (...) {
    return ZEM_TS_REPAIR_E_EXCEPTION;
  }
}

// S_FALSE is still a success code, so a caller testing with SUCCEEDED sees no error when
// CloseTsRepairHandle returns false.
PLATFORM_EXPORT std::int32_t ZemTsRepairClose(void* handle) { return CloseTsRepairHandle(handle) ? S_OK : S_FALSE; }
