#include "PaxContentParser/model/CCommonInfo.h"

#include "PaxContentParser/model/CCommentInfo.h"
#include "platform/com/Boundary.h"

HRESULT CCommonInfo::Create(IHdpCommonInfo** out) {
  return platform::CreateComObject<CCommonInfo>(out, platform::NoInit{});
}

HRESULT CCommonInfo::GetPlace(LPCWSTR* place) noexcept try { return HdpGetText(place_, place); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommonInfo::SetPlace(LPCWSTR place) noexcept try { return HdpSetText(place_, place); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommonInfo::GetStoragePeriod(LONG* period) noexcept try {
  return HdpGetValue(storagePeriod_, period);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommonInfo::SetStoragePeriod(const LONG* period) noexcept try {
  return HdpSetValue(storagePeriod_, period);
} catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CCommonInfo::GetCommentInfoCount() noexcept { return comments_.Count(); }
HRESULT CCommonInfo::GetCommentInfo(LONG index, IHdpCommentInfo** comment) noexcept try {
  return comments_.Get(index, comment);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommonInfo::CreateCommentInfo(IHdpCommentInfo** comment) noexcept try {
  return CCommentInfo::Create(comment);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommonInfo::AddCommentInfo(IHdpCommentInfo* comment) noexcept try {
  return comments_.Add(comment);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommonInfo::RemoveCommentInfo(IHdpCommentInfo* comment) noexcept try {
  return comments_.Remove(comment);
} catch (...) {
  return platform::ResultOfCurrentException();
}
