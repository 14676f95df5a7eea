/*
 * Implements a movie as an id, a thumbnail path, a type and an ordered list of movie items. A new
 * item passes through the caller: CreateMovieItem returns it numbered, and it joins the movie when
 * the caller hands it to AddMovieItem.
 */
#include "PaxContentParser/model/CMovie.h"

#include "PaxContentParser/model/CMovieItem.h"

HRESULT CMovie::Create(IHdpMovie** out, LONG id) {
  return platform::CreateComObject<CMovie>(
      out, [](CMovie& movie) { return movie.CreateRemarks(); }, id);
}

CMovie::CMovie(LONG id) : id_(id) {}

HRESULT CMovie::GetId(LONG* id) { return HdpGetValue(id_, id); }
HRESULT CMovie::SetId(LONG id) { return HdpSetInteger(id_, id); }
HRESULT CMovie::GetMultiSaveID(LONG* id) { return HdpGetValue(multiSaveId_, id); }
HRESULT CMovie::SetMultiSaveID(LONG id) { return HdpSetInteger(multiSaveId_, id); }
HRESULT CMovie::GetThumbnailFile(LPCWSTR* path) { return HdpGetText(thumbnailFile_, path); }
HRESULT CMovie::SetThumbnailFile(LPCWSTR path) { return HdpSetText(thumbnailFile_, path); }

LONG CMovie::GetMovieItemCount() { return items_.Count(); }
// index is the place in the list, not the item's own number: if only the item numbered 1 is
// listed, it is found at 0.
HRESULT CMovie::GetMovieItem(LONG index, IHdpMovieItem** item) { return items_.Get(index, item); }
// A number is used up even if creation fails or the item is not added, so gaps can occur.
HRESULT CMovie::CreateMovieItem(IHdpMovieItem** item) { return CMovieItem::Create(item, ++itemCounter_); }
HRESULT CMovie::AddMovieItem(IHdpMovieItem* item) { return items_.Add(item); }
// An item listed twice takes two calls to remove.
HRESULT CMovie::RemoveMovieItem(IHdpMovieItem* item) { return items_.Remove(item); }

HRESULT CMovie::GetType(LPCWSTR* type) { return HdpGetText(type_, type); }
HRESULT CMovie::SetType(LPCWSTR type) { return HdpSetText(type_, type); }
