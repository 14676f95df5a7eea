/*
 * Stores one section of a movie file: an index, two timestamps, and in and out points given both
 * as times and as frames. No value is worked out from another here, so a caller that moves a
 * section has to set both pairs.
 */
#include "PaxContentParser/model/CMovieFileSection.h"

// Takes the index that CMovieItem::CreateSection counts out. NoInit is enough, as a section has no
// remark list.
HRESULT CMovieFileSection::Create(IHdpMovieFileSection** out, LONG index) {
  return platform::CreateComObject<CMovieFileSection>(out, platform::NoInit{}, index);
}

CMovieFileSection::CMovieFileSection(LONG index) : index_(index) {}

HRESULT CMovieFileSection::GetIndex(LONG* index) { return HdpGetValue(index_, index); }
HRESULT CMovieFileSection::SetIndex(LONG index) { return HdpSetInteger(index_, index); }
HRESULT CMovieFileSection::GetTime(SYSTEMTIME* time) { return HdpGetValue(time_, time); }
HRESULT CMovieFileSection::SetTime(const SYSTEMTIME* time) { return HdpSetValue(time_, time); }
HRESULT CMovieFileSection::GetInOutTime(LONG* in, LONG* out) { return HdpGetPair(inOutTime_, in, out); }
// Replaces both ends in one call; their order is not compared at this level.
HRESULT CMovieFileSection::SetInOutTime(LONG in, LONG out) { return HdpSetPair(inOutTime_, in, out); }
HRESULT CMovieFileSection::GetInOutFrame(LONG* in, LONG* out) { return HdpGetPair(inOutFrame_, in, out); }
HRESULT CMovieFileSection::SetInOutFrame(LONG in, LONG out) { return HdpSetPair(inOutFrame_, in, out); }
HRESULT CMovieFileSection::GetTimeUTC(SYSTEMTIME* time) { return HdpGetValue(timeUtc_, time); }
// Writes timeUtc_ alone; time_ stays as it was.
HRESULT CMovieFileSection::SetTimeUTC(const SYSTEMTIME* time) { return HdpSetValue(timeUtc_, time); }
