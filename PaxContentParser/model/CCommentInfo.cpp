#include "PaxContentParser/model/CCommentInfo.h"
#include "platform/com/Boundary.h"

HRESULT CCommentInfo::Create(IHdpCommentInfo** out) noexcept {
  return platform::CreateComObject<CCommentInfo>(out, platform::NoInit{});
}

HRESULT CCommentInfo::GetTime(SYSTEMTIME* time) noexcept { return HdpGetValue(time_, time); }
HRESULT CCommentInfo::SetTime(const SYSTEMTIME* time) noexcept { return HdpSetValue(time_, time); }
HRESULT CCommentInfo::GetAuthor(LPCWSTR* author) noexcept { return HdpGetText(author_, author); }
HRESULT CCommentInfo::SetAuthor(LPCWSTR author) noexcept { return HdpSetText(author_, author); }
HRESULT CCommentInfo::GetComment(LPCWSTR* comment) noexcept { return HdpGetText(comment_, comment); }
HRESULT CCommentInfo::SetComment(LPCWSTR comment) noexcept { return HdpSetText(comment_, comment); }
HRESULT CCommentInfo::GetTimeUTC(SYSTEMTIME* time) noexcept { return HdpGetValue(timeUtc_, time); }
HRESULT CCommentInfo::SetTimeUTC(const SYSTEMTIME* time) noexcept { return HdpSetValue(timeUtc_, time); }
