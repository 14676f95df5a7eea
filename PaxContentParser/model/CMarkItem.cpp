/*
 * Implements one entry of a mark: the path of its file, times, format, quality and size, a user
 * name and password, a type and comment, and a list of linked movies. The accessors are thin, and
 * the helper each one calls depends on how its field is stored: as text, fixed text or an optional
 * value. A linked movie belongs to the item only once AddLinkedMovie has listed it.
 */
#include "PaxContentParser/model/CMarkItem.h"

#include "PaxContentParser/model/CLinkedMovie.h"

// CreateRemarks runs as the second creation step, so the caller receives the item with its remark
// list in place. CMark::CreateMarkItem supplies the index from its counter.
HRESULT CMarkItem::Create(IHdpMarkItem** out, LONG index) {
  return platform::CreateComObject<CMarkItem>(
      out, [](CMarkItem& item) { return item.CreateRemarks(); }, index);
}

CMarkItem::CMarkItem(LONG index) : index_(index) {}

HRESULT CMarkItem::GetIndex(LONG* index) { return HdpGetValue(index_, index); }
HRESULT CMarkItem::SetIndex(LONG index) { return HdpSetInteger(index_, index); }
HRESULT CMarkItem::GetMarkFile(LPCWSTR* path) { return HdpGetText(markFile_, path); }
HRESULT CMarkItem::SetMarkFile(LPCWSTR path) { return HdpSetText(markFile_, path); }
HRESULT CMarkItem::GetTime(SYSTEMTIME* time) { return HdpGetValue(time_, time); }
// The pointer is passed on as it is, so a null one is left to HdpSetValue.
HRESULT CMarkItem::SetTime(const SYSTEMTIME* time) { return HdpSetValue(time_, time); }
HRESULT CMarkItem::GetFormat(LPCWSTR* format) { return HdpGetText(format_, format); }
HRESULT CMarkItem::SetFormat(LPCWSTR format) { return HdpSetText(format_, format); }
HRESULT CMarkItem::GetQuality(LPCWSTR* quality) { return HdpGetText(quality_, quality); }
HRESULT CMarkItem::SetQuality(LPCWSTR quality) { return HdpSetText(quality_, quality); }
HRESULT CMarkItem::GetSize(SIZE* size) { return HdpGetValue(size_, size); }
// SIZE arrives by value, so unlike the times it cannot be null; its address is taken only to fit
// HdpSetValue.
HRESULT CMarkItem::SetSize(SIZE size) { return HdpSetValue(size_, &size); }

LONG CMarkItem::GetLinkedMovieCount() { return linkedMovies_.Count(); }
// Here index is the place in the list, counted from 0.
HRESULT CMarkItem::GetLinkedMovie(LONG index, IHdpLinkedMovie** link) { return linkedMovies_.Get(index, link); }
// The link gets no number, unlike a mark item made by CMark; its id and index are for the caller
// to set.
HRESULT CMarkItem::CreateLinkedMovie(IHdpLinkedMovie** link) { return CLinkedMovie::Create(link); }
HRESULT CMarkItem::AddLinkedMovie(IHdpLinkedMovie* link) { return linkedMovies_.Add(link); }
HRESULT CMarkItem::RemoveLinkedMovie(IHdpLinkedMovie* link) { return linkedMovies_.Remove(link); }

HRESULT CMarkItem::GetStereoImageType(LPCWSTR* type) { return HdpGetText(stereoImageType_, type); }
HRESULT CMarkItem::SetStereoImageType(LPCWSTR type) { return HdpSetText(stereoImageType_, type); }

HRESULT CMarkItem::GetUserName(LPCWSTR* name) { return HdpGetFixedText(userName_, name); }
// User name and password are plain strings, so they use the fixed-text helpers and not HdpSetText.
HRESULT CMarkItem::SetUserName(LPCWSTR name) { return HdpSetFixedText(userName_, name); }
HRESULT CMarkItem::GetPassword(LPCWSTR* password) { return HdpGetFixedText(password_, password); }
HRESULT CMarkItem::SetPassword(LPCWSTR password) { return HdpSetFixedText(password_, password); }

HRESULT CMarkItem::GetMarkType(LONG* type) { return HdpGetValue(markType_, type); }
HRESULT CMarkItem::SetMarkType(const LONG* type) { return HdpSetValue(markType_, type); }
HRESULT CMarkItem::GetMarkComment(LPCWSTR* comment) { return HdpGetText(markComment_, comment); }
HRESULT CMarkItem::SetMarkComment(LPCWSTR comment) { return HdpSetText(markComment_, comment); }

HRESULT CMarkItem::GetTimeUTC(SYSTEMTIME* time) { return HdpGetValue(timeUtc_, time); }
// Separate from SetTime: neither call converts or updates the other's field.
HRESULT CMarkItem::SetTimeUTC(const SYSTEMTIME* time) { return HdpSetValue(timeUtc_, time); }
