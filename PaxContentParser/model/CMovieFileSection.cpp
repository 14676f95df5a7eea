#include "PaxContentParser/model/CMovieFileSection.h"
#include "platform/com/Boundary.h"

HRESULT CMovieFileSection::Create(IHdpMovieFileSection** out, LONG index) noexcept {
  return platform::CreateComObject<CMovieFileSection>(out, platform::NoInit{}, index);
}

CMovieFileSection::CMovieFileSection(LONG index) : index_(index) {}

HRESULT CMovieFileSection::GetIndex(LONG* index) noexcept { return HdpGetValue(index_, index); }
HRESULT CMovieFileSection::SetIndex(LONG index) noexcept { return HdpSetInteger(index_, index); }
HRESULT CMovieFileSection::GetTime(SYSTEMTIME* time) noexcept { return HdpGetValue(time_, time); }
HRESULT CMovieFileSection::SetTime(const SYSTEMTIME* time) noexcept { return HdpSetValue(time_, time); }
HRESULT CMovieFileSection::GetInOutTime(LONG* in, LONG* out) noexcept { return HdpGetPair(inOutTime_, in, out); }
HRESULT CMovieFileSection::SetInOutTime(LONG in, LONG out) noexcept { return HdpSetPair(inOutTime_, in, out); }
HRESULT CMovieFileSection::GetInOutFrame(LONG* in, LONG* out) noexcept { return HdpGetPair(inOutFrame_, in, out); }
HRESULT CMovieFileSection::SetInOutFrame(LONG in, LONG out) noexcept { return HdpSetPair(inOutFrame_, in, out); }
HRESULT CMovieFileSection::GetTimeUTC(SYSTEMTIME* time) noexcept { return HdpGetValue(timeUtc_, time); }
HRESULT CMovieFileSection::SetTimeUTC(const SYSTEMTIME* time) noexcept { return HdpSetValue(timeUtc_, time); }
