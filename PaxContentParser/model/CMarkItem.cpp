#include "PaxContentParser/model/CMarkItem.h"

#include "PaxContentParser/model/CLinkedMovie.h"
#include "platform/com/Boundary.h"

HRESULT CMarkItem::Create(IHdpMarkItem** out, LONG index) noexcept {
  return platform::CreateComObject<CMarkItem>(
      out, [](CMarkItem& item) { return item.CreateRemarks(); }, index);
}

CMarkItem::CMarkItem(LONG index) : index_(index) {}

HRESULT CMarkItem::GetIndex(LONG* index) noexcept { return HdpGetValue(index_, index); }
HRESULT CMarkItem::SetIndex(LONG index) noexcept { return HdpSetInteger(index_, index); }
HRESULT CMarkItem::GetMarkFile(LPCWSTR* path) noexcept { return HdpGetText(markFile_, path); }
HRESULT CMarkItem::SetMarkFile(LPCWSTR path) noexcept { return HdpSetText(markFile_, path); }
HRESULT CMarkItem::GetTime(SYSTEMTIME* time) noexcept { return HdpGetValue(time_, time); }
HRESULT CMarkItem::SetTime(const SYSTEMTIME* time) noexcept { return HdpSetValue(time_, time); }
HRESULT CMarkItem::GetFormat(LPCWSTR* format) noexcept { return HdpGetText(format_, format); }
HRESULT CMarkItem::SetFormat(LPCWSTR format) noexcept { return HdpSetText(format_, format); }
HRESULT CMarkItem::GetQuality(LPCWSTR* quality) noexcept { return HdpGetText(quality_, quality); }
HRESULT CMarkItem::SetQuality(LPCWSTR quality) noexcept { return HdpSetText(quality_, quality); }
HRESULT CMarkItem::GetSize(SIZE* size) noexcept { return HdpGetValue(size_, size); }
HRESULT CMarkItem::SetSize(SIZE size) noexcept { return HdpSetValue(size_, &size); }

LONG CMarkItem::GetLinkedMovieCount() noexcept { return linkedMovies_.Count(); }
HRESULT CMarkItem::GetLinkedMovie(LONG index, IHdpLinkedMovie** link) noexcept {
  return linkedMovies_.Get(index, link);
}
HRESULT CMarkItem::CreateLinkedMovie(IHdpLinkedMovie** link) noexcept { return CLinkedMovie::Create(link); }
HRESULT CMarkItem::AddLinkedMovie(IHdpLinkedMovie* link) noexcept { return linkedMovies_.Add(link); }
HRESULT CMarkItem::RemoveLinkedMovie(IHdpLinkedMovie* link) noexcept { return linkedMovies_.Remove(link); }

HRESULT CMarkItem::GetStereoImageType(LPCWSTR* type) noexcept { return HdpGetText(stereoImageType_, type); }
HRESULT CMarkItem::SetStereoImageType(LPCWSTR type) noexcept { return HdpSetText(stereoImageType_, type); }

HRESULT CMarkItem::GetUserName(LPCWSTR* name) noexcept { return HdpGetFixedText(userName_, name); }
HRESULT CMarkItem::SetUserName(LPCWSTR name) noexcept { return HdpSetFixedText(userName_, name); }
HRESULT CMarkItem::GetPassword(LPCWSTR* password) noexcept { return HdpGetFixedText(password_, password); }
HRESULT CMarkItem::SetPassword(LPCWSTR password) noexcept { return HdpSetFixedText(password_, password); }

HRESULT CMarkItem::GetMarkType(LONG* type) noexcept { return HdpGetValue(markType_, type); }
HRESULT CMarkItem::SetMarkType(const LONG* type) noexcept { return HdpSetValue(markType_, type); }
HRESULT CMarkItem::GetMarkComment(LPCWSTR* comment) noexcept { return HdpGetText(markComment_, comment); }
HRESULT CMarkItem::SetMarkComment(LPCWSTR comment) noexcept { return HdpSetText(markComment_, comment); }

HRESULT CMarkItem::GetTimeUTC(SYSTEMTIME* time) noexcept { return HdpGetValue(timeUtc_, time); }
HRESULT CMarkItem::SetTimeUTC(const SYSTEMTIME* time) noexcept { return HdpSetValue(timeUtc_, time); }
