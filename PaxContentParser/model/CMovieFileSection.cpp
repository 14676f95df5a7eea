#include "PaxContentParser/model/CMovieFileSection.h"
#include "platform/com/Boundary.h"

HRESULT CMovieFileSection::Create(IHdpMovieFileSection** out, LONG index) {
  return platform::CreateComObject<CMovieFileSection>(out, platform::NoInit{}, index);
}

CMovieFileSection::CMovieFileSection(LONG index) : index_(index) {}

HRESULT CMovieFileSection::GetIndex(LONG* index) noexcept try { return HdpGetValue(index_, index); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::SetIndex(LONG index) noexcept try { return HdpSetInteger(index_, index); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::GetTime(SYSTEMTIME* time) noexcept try { return HdpGetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::SetTime(const SYSTEMTIME* time) noexcept try {
  return HdpSetValue(time_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::GetInOutTime(LONG* in, LONG* out) noexcept try {
  return HdpGetPair(inOutTime_, in, out);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::SetInOutTime(LONG in, LONG out) noexcept try {
  return HdpSetPair(inOutTime_, in, out);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::GetInOutFrame(LONG* in, LONG* out) noexcept try {
  return HdpGetPair(inOutFrame_, in, out);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::SetInOutFrame(LONG in, LONG out) noexcept try {
  return HdpSetPair(inOutFrame_, in, out);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::GetTimeUTC(SYSTEMTIME* time) noexcept try {
  return HdpGetValue(timeUtc_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieFileSection::SetTimeUTC(const SYSTEMTIME* time) noexcept try {
  return HdpSetValue(timeUtc_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
