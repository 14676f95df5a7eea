#pragma once

#include <map>

#include "RovaBuffer.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"

class CRovaUserData final : public platform::ComObject<IRovaUserData> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaUserData** out, IRovaLogger* logger);

  explicit CRovaUserData(IRovaLogger* logger);

  INT GetCount() noexcept override;
  HRESULT GetAt(INT index, INT* key, UINT64* value) noexcept override;
  HRESULT RemoveAt(INT index) noexcept override;
  HRESULT GetValue(INT key, UINT64* value) noexcept override;
  HRESULT SetValue(INT key, UINT64 value) noexcept override;
  HRESULT Remove(INT key) noexcept override;
  HRESULT Clear() noexcept override;
  HRESULT Clone(IRovaUserData** out) noexcept override;
  HRESULT CopyTo(IRovaUserData* destination) noexcept override;

 private:
  /* Shared range check and lookup for the calls that take an index. */
  std::map<INT, UINT64>::iterator EntryAt(INT index);

  CRovaLog log_;
  /* Sorted by key, which fixes what an index means; adding or removing a smaller key shifts the
     indices after it. */
  std::map<INT, UINT64> entries_;
};
