#include "PaxContentParser/model/CMovie.h"

#include "PaxContentParser/model/CMovieItem.h"
#include "platform/com/Boundary.h"

HRESULT CMovie::Create(IHdpMovie** out, LONG id) noexcept {
  return platform::CreateComObject<CMovie>(
      out, [](CMovie& movie) { return movie.CreateRemarks(); }, id);
}

CMovie::CMovie(LONG id) : id_(id) {}

HRESULT CMovie::GetId(LONG* id) noexcept { return HdpGetValue(id_, id); }
HRESULT CMovie::SetId(LONG id) noexcept { return HdpSetInteger(id_, id); }
HRESULT CMovie::GetMultiSaveID(LONG* id) noexcept { return HdpGetValue(multiSaveId_, id); }
HRESULT CMovie::SetMultiSaveID(LONG id) noexcept { return HdpSetInteger(multiSaveId_, id); }
HRESULT CMovie::GetThumbnailFile(LPCWSTR* path) noexcept { return HdpGetText(thumbnailFile_, path); }
HRESULT CMovie::SetThumbnailFile(LPCWSTR path) noexcept { return HdpSetText(thumbnailFile_, path); }

LONG CMovie::GetMovieItemCount() noexcept { return items_.Count(); }
HRESULT CMovie::GetMovieItem(LONG index, IHdpMovieItem** item) noexcept { return items_.Get(index, item); }
HRESULT CMovie::CreateMovieItem(IHdpMovieItem** item) noexcept { return CMovieItem::Create(item, ++itemCounter_); }
HRESULT CMovie::AddMovieItem(IHdpMovieItem* item) noexcept { return items_.Add(item); }
HRESULT CMovie::RemoveMovieItem(IHdpMovieItem* item) noexcept { return items_.Remove(item); }

HRESULT CMovie::GetType(LPCWSTR* type) noexcept { return HdpGetText(type_, type); }
HRESULT CMovie::SetType(LPCWSTR type) noexcept { return HdpSetText(type_, type); }
