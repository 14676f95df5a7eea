/*
 * Stores one comment with its author and two times, leaving the handling of values to the Hdp
 * helpers. The two times are set separately: SetTime does not convert into the UTC value, nor
 * SetTimeUTC into the other, so a caller that changes one must also change the other.
 */
#include "PaxContentParser/model/CCommentInfo.h"

HRESULT CCommentInfo::Create(IHdpCommentInfo** out) {
  return platform::CreateComObject<CCommentInfo>(out, platform::NoInit{});
}

HRESULT CCommentInfo::GetTime(SYSTEMTIME* time) { return HdpGetValue(time_, time); }
HRESULT CCommentInfo::SetTime(const SYSTEMTIME* time) { return HdpSetValue(time_, time); }
HRESULT CCommentInfo::GetAuthor(LPCWSTR* author) { return HdpGetText(author_, author); }
HRESULT CCommentInfo::SetAuthor(LPCWSTR author) { return HdpSetText(author_, author); }
HRESULT CCommentInfo::GetComment(LPCWSTR* comment) { return HdpGetText(comment_, comment); }
HRESULT CCommentInfo::SetComment(LPCWSTR comment) { return HdpSetText(comment_, comment); }
HRESULT CCommentInfo::GetTimeUTC(SYSTEMTIME* time) { return HdpGetValue(timeUtc_, time); }
HRESULT CCommentInfo::SetTimeUTC(const SYSTEMTIME* time) { return HdpSetValue(timeUtc_, time); }
