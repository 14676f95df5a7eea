#include "PaxContentParser/model/CMovieItem.h"

#include "PaxContentParser/model/CAudio.h"
#include "PaxContentParser/model/CMovieFileSection.h"
#include "PaxContentParser/model/CVideo.h"
#include "platform/com/Boundary.h"

HRESULT CMovieItem::Create(IHdpMovieItem** out, LONG index) noexcept {
  return platform::CreateComObject<CMovieItem>(
      out, [](CMovieItem& item) { return item.CreateRemarks(); }, index);
}

CMovieItem::CMovieItem(LONG index) : index_(index) {}

HRESULT CMovieItem::GetIndex(LONG* index) noexcept { return HdpGetValue(index_, index); }
HRESULT CMovieItem::SetIndex(LONG index) noexcept { return HdpSetInteger(index_, index); }
HRESULT CMovieItem::GetThumbnailFile(LPCWSTR* path) noexcept { return HdpGetText(thumbnailFile_, path); }
HRESULT CMovieItem::SetThumbnailFile(LPCWSTR path) noexcept { return HdpSetText(thumbnailFile_, path); }
HRESULT CMovieItem::GetMovieFile(LPCWSTR* path) noexcept { return HdpGetText(movieFile_, path); }
HRESULT CMovieItem::SetMovieFile(LPCWSTR path) noexcept { return HdpSetText(movieFile_, path); }
HRESULT CMovieItem::GetTime(SYSTEMTIME* time) noexcept { return HdpGetValue(time_, time); }
HRESULT CMovieItem::SetTime(const SYSTEMTIME* time) noexcept { return HdpSetValue(time_, time); }
HRESULT CMovieItem::GetDuration(LONG* duration) noexcept { return HdpGetValue(duration_, duration); }
HRESULT CMovieItem::SetDuration(LONG duration) noexcept { return HdpSetInteger(duration_, duration); }
HRESULT CMovieItem::GetFrameCount(LONG* count) noexcept { return HdpGetValue(frameCount_, count); }
HRESULT CMovieItem::SetFrameCount(LONG count) noexcept { return HdpSetInteger(frameCount_, count); }
HRESULT CMovieItem::GetFormat(LPCWSTR* format) noexcept { return HdpGetText(format_, format); }
HRESULT CMovieItem::SetFormat(LPCWSTR format) noexcept { return HdpSetText(format_, format); }

HRESULT CMovieItem::GetVideo(IHdpVideo** video) noexcept { return video_.Get(video); }
HRESULT CMovieItem::CreateVideo(IHdpVideo** video) noexcept { return CVideo::Create(video); }
HRESULT CMovieItem::SetVideo(IHdpVideo* video) noexcept { return video_.Set(video); }
HRESULT CMovieItem::GetAudio(IHdpAudio** audio) noexcept { return audio_.Get(audio); }
HRESULT CMovieItem::CreateAudio(IHdpAudio** audio) noexcept { return CAudio::Create(audio); }
HRESULT CMovieItem::SetAudio(IHdpAudio* audio) noexcept { return audio_.Set(audio); }
HRESULT CMovieItem::RemoveAudio() noexcept { return audio_.Set(nullptr); }

HRESULT CMovieItem::GetUserName(LPCWSTR* name) noexcept { return HdpGetFixedText(userName_, name); }
HRESULT CMovieItem::SetUserName(LPCWSTR name) noexcept { return HdpSetFixedText(userName_, name); }
HRESULT CMovieItem::GetPassword(LPCWSTR* password) noexcept { return HdpGetFixedText(password_, password); }
HRESULT CMovieItem::SetPassword(LPCWSTR password) noexcept { return HdpSetFixedText(password_, password); }

LONG CMovieItem::GetSectionCount() noexcept { return sections_.Count(); }
HRESULT CMovieItem::GetSection(LONG index, IHdpMovieFileSection** section) noexcept {
  return sections_.Get(index, section);
}
HRESULT CMovieItem::CreateSection(IHdpMovieFileSection** section) noexcept {
  return CMovieFileSection::Create(section, ++sectionCounter_);
}
HRESULT CMovieItem::AddSection(IHdpMovieFileSection* section) noexcept { return sections_.Add(section); }
HRESULT CMovieItem::RemoveSection(IHdpMovieFileSection* section) noexcept { return sections_.Remove(section); }

HRESULT CMovieItem::GetTimeUTC(SYSTEMTIME* time) noexcept { return HdpGetValue(timeUtc_, time); }
HRESULT CMovieItem::SetTimeUTC(const SYSTEMTIME* time) noexcept { return HdpSetValue(timeUtc_, time); }
