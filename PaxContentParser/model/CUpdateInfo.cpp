/*
 * Forwards the accessors of an update record to the HdpValue helpers, which check the pointers and
 * choose the result codes. A getter gives E_FAIL until its value is set, and a null passed to a
 * setter unsets it again.
 */
#include "PaxContentParser/model/CUpdateInfo.h"

HRESULT CUpdateInfo::Create(IHdpUpdateInfo** out) {
  return platform::CreateComObject<CUpdateInfo>(out, platform::NoInit{});
}

HRESULT CUpdateInfo::GetTime(SYSTEMTIME* time) { return HdpGetValue(time_, time); }
HRESULT CUpdateInfo::SetTime(const SYSTEMTIME* time) { return HdpSetValue(time_, time); }
// The pointer leads into modifierName_ itself, so a caller must not keep it past the next
// SetModifierName.
HRESULT CUpdateInfo::GetModifierName(LPCWSTR* name) { return HdpGetText(modifierName_, name); }
HRESULT CUpdateInfo::SetModifierName(LPCWSTR name) { return HdpSetText(modifierName_, name); }
HRESULT CUpdateInfo::GetModifierVersion(LPCWSTR* version) { return HdpGetText(modifierVersion_, version); }
HRESULT CUpdateInfo::SetModifierVersion(LPCWSTR version) { return HdpSetText(modifierVersion_, version); }
HRESULT CUpdateInfo::GetNote(LPCWSTR* note) { return HdpGetText(note_, note); }
HRESULT CUpdateInfo::SetNote(LPCWSTR note) { return HdpSetText(note_, note); }
// Neither time is converted from the other: setting one leaves the other as it was.
HRESULT CUpdateInfo::GetTimeUTC(SYSTEMTIME* time) { return HdpGetValue(timeUtc_, time); }
HRESULT CUpdateInfo::SetTimeUTC(const SYSTEMTIME* time) { return HdpSetValue(timeUtc_, time); }
