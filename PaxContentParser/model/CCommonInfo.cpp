/*
 * Keeps a place, a storage period and a list of comments. A comment from CreateCommentInfo belongs
 * to no list until it is passed to AddCommentInfo.
 */
#include "PaxContentParser/model/CCommonInfo.h"

#include "PaxContentParser/model/CCommentInfo.h"

HRESULT CCommonInfo::Create(IHdpCommonInfo** out) {
  return platform::CreateComObject<CCommonInfo>(out, platform::NoInit{});
}

HRESULT CCommonInfo::GetPlace(LPCWSTR* place) { return HdpGetText(place_, place); }
HRESULT CCommonInfo::SetPlace(LPCWSTR place) { return HdpSetText(place_, place); }
HRESULT CCommonInfo::GetStoragePeriod(LONG* period) { return HdpGetValue(storagePeriod_, period); }
// The period comes by pointer and so goes through HdpSetValue, the helper for values passed by
// address, not through HdpSetInteger, which takes the number itself.
HRESULT CCommonInfo::SetStoragePeriod(const LONG* period) { return HdpSetValue(storagePeriod_, period); }

LONG CCommonInfo::GetCommentInfoCount() { return comments_.Count(); }
HRESULT CCommonInfo::GetCommentInfo(LONG index, IHdpCommentInfo** comment) { return comments_.Get(index, comment); }
// Comments get no number when created, so callers reach them by list index.
HRESULT CCommonInfo::CreateCommentInfo(IHdpCommentInfo** comment) { return CCommentInfo::Create(comment); }
HRESULT CCommonInfo::AddCommentInfo(IHdpCommentInfo* comment) { return comments_.Add(comment); }
HRESULT CCommonInfo::RemoveCommentInfo(IHdpCommentInfo* comment) { return comments_.Remove(comment); }
