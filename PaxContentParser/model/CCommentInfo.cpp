#include "PaxContentParser/model/CCommentInfo.h"
#include "platform/com/Boundary.h"

HRESULT CCommentInfo::Create(IHdpCommentInfo** out) {
  return platform::CreateComObject<CCommentInfo>(out, platform::NoInit{});
}

HRESULT CCommentInfo::GetTime(SYSTEMTIME* time) noexcept try { return HdpGetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommentInfo::SetTime(const SYSTEMTIME* time) noexcept try { return HdpSetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommentInfo::GetAuthor(LPCWSTR* author) noexcept try { return HdpGetText(author_, author); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommentInfo::SetAuthor(LPCWSTR author) noexcept try { return HdpSetText(author_, author); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommentInfo::GetComment(LPCWSTR* comment) noexcept try { return HdpGetText(comment_, comment); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommentInfo::SetComment(LPCWSTR comment) noexcept try { return HdpSetText(comment_, comment); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommentInfo::GetTimeUTC(SYSTEMTIME* time) noexcept try { return HdpGetValue(timeUtc_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CCommentInfo::SetTimeUTC(const SYSTEMTIME* time) noexcept try {
  return HdpSetValue(timeUtc_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
