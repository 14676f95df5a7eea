#include "PaxContentParser/model/CMovie.h"

#include "PaxContentParser/model/CMovieItem.h"
#include "platform/com/Boundary.h"

HRESULT CMovie::Create(IHdpMovie** out, LONG id) {
  return platform::CreateComObject<CMovie>(
      out, [](CMovie& movie) { return movie.CreateRemarks(); }, id);
}

CMovie::CMovie(LONG id) : id_(id) {}

HRESULT CMovie::GetId(LONG* id) noexcept try { return HdpGetValue(id_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::SetId(LONG id) noexcept try { return HdpSetInteger(id_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::GetMultiSaveID(LONG* id) noexcept try { return HdpGetValue(multiSaveId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::SetMultiSaveID(LONG id) noexcept try { return HdpSetInteger(multiSaveId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::GetThumbnailFile(LPCWSTR* path) noexcept try { return HdpGetText(thumbnailFile_, path); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::SetThumbnailFile(LPCWSTR path) noexcept try { return HdpSetText(thumbnailFile_, path); } catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CMovie::GetMovieItemCount() noexcept { return items_.Count(); }
HRESULT CMovie::GetMovieItem(LONG index, IHdpMovieItem** item) noexcept try {
  return items_.Get(index, item);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::CreateMovieItem(IHdpMovieItem** item) noexcept try {
  return CMovieItem::Create(item, ++itemCounter_);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::AddMovieItem(IHdpMovieItem* item) noexcept try { return items_.Add(item); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::RemoveMovieItem(IHdpMovieItem* item) noexcept try { return items_.Remove(item); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMovie::GetType(LPCWSTR* type) noexcept try { return HdpGetText(type_, type); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CMovie::SetType(LPCWSTR type) noexcept try { return HdpSetText(type_, type); } catch (...) {
  return platform::ResultOfCurrentException();
}
