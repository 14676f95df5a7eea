#include "PaxContentParser/model/CMarkItem.h"

#include "PaxContentParser/model/CLinkedMovie.h"
#include "platform/com/Boundary.h"

HRESULT CMarkItem::Create(IHdpMarkItem** out, LONG index) {
  return platform::CreateComObject<CMarkItem>(
      out, [](CMarkItem& item) { return item.CreateRemarks(); }, index);
}

CMarkItem::CMarkItem(LONG index) : index_(index) {}

HRESULT CMarkItem::GetIndex(LONG* index) noexcept try { return HdpGetValue(index_, index); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetIndex(LONG index) noexcept try { return HdpSetInteger(index_, index); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::GetMarkFile(LPCWSTR* path) noexcept try { return HdpGetText(markFile_, path); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetMarkFile(LPCWSTR path) noexcept try { return HdpSetText(markFile_, path); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::GetTime(SYSTEMTIME* time) noexcept try { return HdpGetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetTime(const SYSTEMTIME* time) noexcept try { return HdpSetValue(time_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::GetFormat(LPCWSTR* format) noexcept try { return HdpGetText(format_, format); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetFormat(LPCWSTR format) noexcept try { return HdpSetText(format_, format); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::GetQuality(LPCWSTR* quality) noexcept try { return HdpGetText(quality_, quality); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetQuality(LPCWSTR quality) noexcept try { return HdpSetText(quality_, quality); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::GetSize(SIZE* size) noexcept try { return HdpGetValue(size_, size); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetSize(SIZE size) noexcept try { return HdpSetValue(size_, &size); } catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CMarkItem::GetLinkedMovieCount() noexcept { return linkedMovies_.Count(); }
HRESULT CMarkItem::GetLinkedMovie(LONG index, IHdpLinkedMovie** link) noexcept try {
  return linkedMovies_.Get(index, link);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::CreateLinkedMovie(IHdpLinkedMovie** link) noexcept try {
  return CLinkedMovie::Create(link);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::AddLinkedMovie(IHdpLinkedMovie* link) noexcept try { return linkedMovies_.Add(link); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::RemoveLinkedMovie(IHdpLinkedMovie* link) noexcept try {
  return linkedMovies_.Remove(link);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkItem::GetStereoImageType(LPCWSTR* type) noexcept try {
  return HdpGetText(stereoImageType_, type);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetStereoImageType(LPCWSTR type) noexcept try {
  return HdpSetText(stereoImageType_, type);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkItem::GetUserName(LPCWSTR* name) noexcept try { return HdpGetFixedText(userName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetUserName(LPCWSTR name) noexcept try { return HdpSetFixedText(userName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::GetPassword(LPCWSTR* password) noexcept try {
  return HdpGetFixedText(password_, password);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetPassword(LPCWSTR password) noexcept try {
  return HdpSetFixedText(password_, password);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkItem::GetMarkType(LONG* type) noexcept try { return HdpGetValue(markType_, type); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetMarkType(const LONG* type) noexcept try { return HdpSetValue(markType_, type); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::GetMarkComment(LPCWSTR* comment) noexcept try {
  return HdpGetText(markComment_, comment);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetMarkComment(LPCWSTR comment) noexcept try {
  return HdpSetText(markComment_, comment);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkItem::GetTimeUTC(SYSTEMTIME* time) noexcept try { return HdpGetValue(timeUtc_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMarkItem::SetTimeUTC(const SYSTEMTIME* time) noexcept try { return HdpSetValue(timeUtc_, time); } catch (...) {
  return platform::ResultOfCurrentException();
}
