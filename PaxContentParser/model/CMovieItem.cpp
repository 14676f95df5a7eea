#include "PaxContentParser/model/CMovieItem.h"

#include "PaxContentParser/model/CAudio.h"
#include "PaxContentParser/model/CMovieFileSection.h"
#include "PaxContentParser/model/CVideo.h"
#include "platform/com/Boundary.h"

HRESULT CMovieItem::Create(IHdpMovieItem** out, LONG index) {
  return platform::CreateComObject<CMovieItem>(
      out, [](CMovieItem& item) { return item.CreateRemarks(); }, index);
}

CMovieItem::CMovieItem(LONG index) : index_(index) {}

HRESULT CMovieItem::GetIndex(LONG* index) noexcept try { return HdpGetValue(index_, index); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetIndex(LONG index) noexcept try { return HdpSetInteger(index_, index); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::GetThumbnailFile(LPCWSTR* path) noexcept try {
  return HdpGetText(thumbnailFile_, path);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetThumbnailFile(LPCWSTR path) noexcept try {
  return HdpSetText(thumbnailFile_, path);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::GetMovieFile(LPCWSTR* path) noexcept try { return HdpGetText(movieFile_, path); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetMovieFile(LPCWSTR path) noexcept try { return HdpSetText(movieFile_, path); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::GetTime(SYSTEMTIME* time) noexcept try { return HdpGetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetTime(const SYSTEMTIME* time) noexcept try { return HdpSetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::GetDuration(LONG* duration) noexcept try { return HdpGetValue(duration_, duration); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetDuration(LONG duration) noexcept try { return HdpSetInteger(duration_, duration); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::GetFrameCount(LONG* count) noexcept try { return HdpGetValue(frameCount_, count); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetFrameCount(LONG count) noexcept try { return HdpSetInteger(frameCount_, count); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::GetFormat(LPCWSTR* format) noexcept try { return HdpGetText(format_, format); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetFormat(LPCWSTR format) noexcept try { return HdpSetText(format_, format); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMovieItem::GetVideo(IHdpVideo** video) noexcept try { return video_.Get(video); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::CreateVideo(IHdpVideo** video) noexcept try { return CVideo::Create(video); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetVideo(IHdpVideo* video) noexcept try { return video_.Set(video); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::GetAudio(IHdpAudio** audio) noexcept try { return audio_.Get(audio); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::CreateAudio(IHdpAudio** audio) noexcept try { return CAudio::Create(audio); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetAudio(IHdpAudio* audio) noexcept try { return audio_.Set(audio); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::RemoveAudio() noexcept try { return audio_.Set(nullptr); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMovieItem::GetUserName(LPCWSTR* name) noexcept try { return HdpGetFixedText(userName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetUserName(LPCWSTR name) noexcept try { return HdpSetFixedText(userName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::GetPassword(LPCWSTR* password) noexcept try {
  return HdpGetFixedText(password_, password);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetPassword(LPCWSTR password) noexcept try {
  return HdpSetFixedText(password_, password);
} catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CMovieItem::GetSectionCount() noexcept { return sections_.Count(); }
HRESULT CMovieItem::GetSection(LONG index, IHdpMovieFileSection** section) noexcept try {
  return sections_.Get(index, section);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::CreateSection(IHdpMovieFileSection** section) noexcept try {
  return CMovieFileSection::Create(section, ++sectionCounter_);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::AddSection(IHdpMovieFileSection* section) noexcept try {
  return sections_.Add(section);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::RemoveSection(IHdpMovieFileSection* section) noexcept try {
  return sections_.Remove(section);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMovieItem::GetTimeUTC(SYSTEMTIME* time) noexcept try { return HdpGetValue(timeUtc_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovieItem::SetTimeUTC(const SYSTEMTIME* time) noexcept try {
  return HdpSetValue(timeUtc_, time);
} catch (...) {
  return platform::ResultOfCurrentException();
}
