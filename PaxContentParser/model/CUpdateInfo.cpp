#include "PaxContentParser/model/CUpdateInfo.h"
#include "platform/com/Boundary.h"

HRESULT CUpdateInfo::Create(IHdpUpdateInfo** out) noexcept {
  return platform::CreateComObject<CUpdateInfo>(out, platform::NoInit{});
}

HRESULT CUpdateInfo::GetTime(SYSTEMTIME* time) noexcept { return HdpGetValue(time_, time); }
HRESULT CUpdateInfo::SetTime(const SYSTEMTIME* time) noexcept { return HdpSetValue(time_, time); }
HRESULT CUpdateInfo::GetModifierName(LPCWSTR* name) noexcept { return HdpGetText(modifierName_, name); }
HRESULT CUpdateInfo::SetModifierName(LPCWSTR name) noexcept { return HdpSetText(modifierName_, name); }
HRESULT CUpdateInfo::GetModifierVersion(LPCWSTR* version) noexcept { return HdpGetText(modifierVersion_, version); }
HRESULT CUpdateInfo::SetModifierVersion(LPCWSTR version) noexcept { return HdpSetText(modifierVersion_, version); }
HRESULT CUpdateInfo::GetNote(LPCWSTR* note) noexcept { return HdpGetText(note_, note); }
HRESULT CUpdateInfo::SetNote(LPCWSTR note) noexcept { return HdpSetText(note_, note); }
HRESULT CUpdateInfo::GetTimeUTC(SYSTEMTIME* time) noexcept { return HdpGetValue(timeUtc_, time); }
HRESULT CUpdateInfo::SetTimeUTC(const SYSTEMTIME* time) noexcept { return HdpSetValue(timeUtc_, time); }
