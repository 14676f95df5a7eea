#include "PaxContentParser/model/CCommonInfo.h"

#include "PaxContentParser/model/CCommentInfo.h"
#include "platform/com/Boundary.h"

HRESULT CCommonInfo::Create(IHdpCommonInfo** out) noexcept {
  return platform::CreateComObject<CCommonInfo>(out, platform::NoInit{});
}

HRESULT CCommonInfo::GetPlace(LPCWSTR* place) noexcept { return HdpGetText(place_, place); }
HRESULT CCommonInfo::SetPlace(LPCWSTR place) noexcept { return HdpSetText(place_, place); }
HRESULT CCommonInfo::GetStoragePeriod(LONG* period) noexcept { return HdpGetValue(storagePeriod_, period); }
HRESULT CCommonInfo::SetStoragePeriod(const LONG* period) noexcept { return HdpSetValue(storagePeriod_, period); }

LONG CCommonInfo::GetCommentInfoCount() noexcept { return comments_.Count(); }
HRESULT CCommonInfo::GetCommentInfo(LONG index, IHdpCommentInfo** comment) noexcept {
  return comments_.Get(index, comment);
}
HRESULT CCommonInfo::CreateCommentInfo(IHdpCommentInfo** comment) noexcept { return CCommentInfo::Create(comment); }
HRESULT CCommonInfo::AddCommentInfo(IHdpCommentInfo* comment) noexcept { return comments_.Add(comment); }
HRESULT CCommonInfo::RemoveCommentInfo(IHdpCommentInfo* comment) noexcept { return comments_.Remove(comment); }
