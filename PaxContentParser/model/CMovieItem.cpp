/*
 * Implements one item of a movie: file paths, times, duration, frame count and format, a user name
 * and password, at most one video and one audio object, and an ordered list of file sections. The
 * Create methods for these children only make an object. It becomes part of the item when the
 * caller passes it to SetVideo, SetAudio or AddSection; one that is dropped before then does not
 * show up in the item.
 */
#include "PaxContentParser/model/CMovieItem.h"

#include "PaxContentParser/model/CAudio.h"
#include "PaxContentParser/model/CMovieFileSection.h"
#include "PaxContentParser/model/CVideo.h"

// The remark list is made as part of creation, and CMovie::CreateMovieItem supplies the index.
HRESULT CMovieItem::Create(IHdpMovieItem** out, LONG index) {
  return platform::CreateComObject<CMovieItem>(
      out, [](CMovieItem& item) { return item.CreateRemarks(); }, index);
}

CMovieItem::CMovieItem(LONG index) : index_(index) {}

HRESULT CMovieItem::GetIndex(LONG* index) { return HdpGetValue(index_, index); }
HRESULT CMovieItem::SetIndex(LONG index) { return HdpSetInteger(index_, index); }
HRESULT CMovieItem::GetThumbnailFile(LPCWSTR* path) { return HdpGetText(thumbnailFile_, path); }
HRESULT CMovieItem::SetThumbnailFile(LPCWSTR path) { return HdpSetText(thumbnailFile_, path); }
HRESULT CMovieItem::GetMovieFile(LPCWSTR* path) { return HdpGetText(movieFile_, path); }
HRESULT CMovieItem::SetMovieFile(LPCWSTR path) { return HdpSetText(movieFile_, path); }
HRESULT CMovieItem::GetTime(SYSTEMTIME* time) { return HdpGetValue(time_, time); }
HRESULT CMovieItem::SetTime(const SYSTEMTIME* time) { return HdpSetValue(time_, time); }
HRESULT CMovieItem::GetDuration(LONG* duration) { return HdpGetValue(duration_, duration); }
// Duration and frame count are set apart from each other; nothing here keeps them in step with the
// sections.
HRESULT CMovieItem::SetDuration(LONG duration) { return HdpSetInteger(duration_, duration); }
HRESULT CMovieItem::GetFrameCount(LONG* count) { return HdpGetValue(frameCount_, count); }
HRESULT CMovieItem::SetFrameCount(LONG count) { return HdpSetInteger(frameCount_, count); }
HRESULT CMovieItem::GetFormat(LPCWSTR* format) { return HdpGetText(format_, format); }
HRESULT CMovieItem::SetFormat(LPCWSTR format) { return HdpSetText(format_, format); }

// Gives HDP_E_ABSENT while no video is held, so a caller has to tell that result apart from other
// errors.
HRESULT CMovieItem::GetVideo(IHdpVideo** video) { return video_.Get(video); }
HRESULT CMovieItem::CreateVideo(IHdpVideo** video) { return CVideo::Create(video); }
// Replaces the video held before and drops the item's reference to it; null leaves the item
// without a video.
HRESULT CMovieItem::SetVideo(IHdpVideo* video) { return video_.Set(video); }
HRESULT CMovieItem::GetAudio(IHdpAudio** audio) { return audio_.Get(audio); }
HRESULT CMovieItem::CreateAudio(IHdpAudio** audio) { return CAudio::Create(audio); }
HRESULT CMovieItem::SetAudio(IHdpAudio* audio) { return audio_.Set(audio); }
// Has the same effect as SetAudio(nullptr) and gives S_OK even when no audio was held.
HRESULT CMovieItem::RemoveAudio() { return audio_.Set(nullptr); }

HRESULT CMovieItem::GetUserName(LPCWSTR* name) { return HdpGetFixedText(userName_, name); }
HRESULT CMovieItem::SetUserName(LPCWSTR name) { return HdpSetFixedText(userName_, name); }
HRESULT CMovieItem::GetPassword(LPCWSTR* password) { return HdpGetFixedText(password_, password); }
HRESULT CMovieItem::SetPassword(LPCWSTR password) { return HdpSetFixedText(password_, password); }

LONG CMovieItem::GetSectionCount() { return sections_.Count(); }
HRESULT CMovieItem::GetSection(LONG index, IHdpMovieFileSection** section) { return sections_.Get(index, section); }
// The number does not depend on the list: with the counter at 2 the next section gets index 3,
// even if none has been added.
HRESULT CMovieItem::CreateSection(IHdpMovieFileSection** section) {
  return CMovieFileSection::Create(section, ++sectionCounter_);
}
// The list holds a reference to the object itself, so later changes to the section are seen
// through GetSection too.
HRESULT CMovieItem::AddSection(IHdpMovieFileSection* section) { return sections_.Add(section); }
// Compares pointers, not index numbers: another section with the same values is not a match and
// gives S_FALSE.
HRESULT CMovieItem::RemoveSection(IHdpMovieFileSection* section) { return sections_.Remove(section); }

HRESULT CMovieItem::GetTimeUTC(SYSTEMTIME* time) { return HdpGetValue(timeUtc_, time); }
// A caller that wants both timestamps has to set both, as neither is worked out from the other.
HRESULT CMovieItem::SetTimeUTC(const SYSTEMTIME* time) { return HdpSetValue(timeUtc_, time); }
