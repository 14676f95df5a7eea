/*
 * Holds a single range code as a COM record, kept as given without a check. Clone creates a new
 * record and CopyTo fills it through the interface.
 */
#include "RovaTool/records/CRovaVideoRangeInfo.h"

#include "RovaTool/records/CloneRecord.h"

HRESULT CRovaVideoRangeInfo::Create(IRovaVideoRangeInfo** out) {
  return platform::CreateComObject<CRovaVideoRangeInfo>(out, platform::NoInit{});
}

HRESULT CRovaVideoRangeInfo::SetRange(INT range) {
  range_ = range;
  return S_OK;
}

INT CRovaVideoRangeInfo::GetRange() { return range_; }

HRESULT CRovaVideoRangeInfo::Clone(IRovaVideoRangeInfo** out) {
  return CloneRecord<IRovaVideoRangeInfo>(this, out, Create);
}

HRESULT CRovaVideoRangeInfo::CopyTo(IRovaVideoRangeInfo* destination) {
  // The only failure here; copying onto itself is harmless because it just writes the same value
  // back.
  if (!destination) return E_POINTER;
  destination->SetRange(range_);
  return S_OK;
}

PLATFORM_EXPORT HRESULT CreateRovaVideoRangeInfo(IRovaVideoRangeInfo** out, IRovaLogger*) {
  return CRovaVideoRangeInfo::Create(out);
}
