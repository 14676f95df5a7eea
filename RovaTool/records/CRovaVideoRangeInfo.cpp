#include "RovaTool/records/CRovaVideoRangeInfo.h"

#include "RovaTool/records/CloneRecord.h"
#include "platform/com/Boundary.h"

HRESULT CRovaVideoRangeInfo::Create(IRovaVideoRangeInfo** out) {
  return platform::CreateComObject<CRovaVideoRangeInfo>(out, platform::NoInit{});
}

HRESULT CRovaVideoRangeInfo::SetRange(INT range) noexcept {
  range_ = range;
  return S_OK;
}

INT CRovaVideoRangeInfo::GetRange() noexcept { return range_; }

HRESULT CRovaVideoRangeInfo::Clone(IRovaVideoRangeInfo** out) noexcept try {
  return CloneRecord<IRovaVideoRangeInfo>(this, out, Create);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CRovaVideoRangeInfo::CopyTo(IRovaVideoRangeInfo* destination) noexcept {
  if (!destination) return E_POINTER;
  destination->SetRange(range_);
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaVideoRangeInfo(IRovaVideoRangeInfo** out, IRovaLogger*) {
  return CRovaVideoRangeInfo::Create(out);
}
