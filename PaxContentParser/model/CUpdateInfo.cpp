#include "PaxContentParser/model/CUpdateInfo.h"
#include "platform/com/Boundary.h"

HRESULT CUpdateInfo::Create(IHdpUpdateInfo** out) {
  return platform::CreateComObject<CUpdateInfo>(out, platform::NoInit{});
}

HRESULT CUpdateInfo::GetTime(SYSTEMTIME* time) noexcept try { return HdpGetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::SetTime(const SYSTEMTIME* time) noexcept try { return HdpSetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::GetModifierName(LPCWSTR* name) noexcept try {
  return HdpGetText(modifierName_, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::SetModifierName(LPCWSTR name) noexcept try {
  return HdpSetText(modifierName_, name);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::GetModifierVersion(LPCWSTR* version) noexcept try {
  return HdpGetText(modifierVersion_, version);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::SetModifierVersion(LPCWSTR version) noexcept try {
  return HdpSetText(modifierVersion_, version);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::GetNote(LPCWSTR* note) noexcept try { return HdpGetText(note_, note); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::SetNote(LPCWSTR note) noexcept try { return HdpSetText(note_, note); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::GetTimeUTC(SYSTEMTIME* time) noexcept try { return HdpGetValue(timeUtc_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CUpdateInfo::SetTimeUTC(const SYSTEMTIME* time) noexcept try {
  return HdpSetValue(timeUtc_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
