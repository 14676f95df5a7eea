#include "PaxContentParser/model/CChannel.h"

#include "PaxContentParser/model/CMark.h"
#include "PaxContentParser/model/CMovie.h"
#include "platform/com/Boundary.h"

HRESULT CChannel::Create(IHdpChannel** out, LONG id) noexcept {
  return platform::CreateComObject<CChannel>(
      out, [](CChannel& channel) { return channel.CreateRemarks(); }, id);
}

CChannel::CChannel(LONG id) : id_(id) {}

HRESULT CChannel::GetId(LONG* id) noexcept { return HdpGetValue(id_, id); }
HRESULT CChannel::SetId(LONG id) noexcept { return HdpSetInteger(id_, id); }
HRESULT CChannel::GetName(LPCWSTR* name) noexcept { return HdpGetText(name_, name); }
HRESULT CChannel::SetName(LPCWSTR name) noexcept { return HdpSetText(name_, name); }
HRESULT CChannel::GetThumbnailFile(LPCWSTR* path) noexcept { return HdpGetText(thumbnailFile_, path); }
HRESULT CChannel::SetThumbnailFile(LPCWSTR path) noexcept { return HdpSetText(thumbnailFile_, path); }

LONG CChannel::GetMovieCount() noexcept { return movies_.Count(); }
HRESULT CChannel::GetMovie(LONG index, IHdpMovie** movie) noexcept { return movies_.Get(index, movie); }

HRESULT CChannel::FindMovie(LONG id, IHdpMovie** movie) noexcept {
  if (!movie) return E_POINTER;
  for (const auto& candidate : movies_.Items()) {
    LONG candidateId = 0;
    if (SUCCEEDED(candidate->GetId(&candidateId)) && candidateId == id) {
      candidate.CopyTo(movie);
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

HRESULT CChannel::CreateMovie(IHdpMovie** movie) noexcept { return CMovie::Create(movie, ++movieCounter_); }
HRESULT CChannel::AddMovie(IHdpMovie* movie) noexcept { return movies_.Add(movie); }
HRESULT CChannel::RemoveMovie(IHdpMovie* movie) noexcept { return movies_.Remove(movie); }

LONG CChannel::GetMarkCount() noexcept { return marks_.Count(); }
HRESULT CChannel::GetMark(LONG index, IHdpMark** mark) noexcept { return marks_.Get(index, mark); }
HRESULT CChannel::CreateMark(IHdpMark** mark) noexcept { return CMark::Create(mark, ++markCounter_); }
HRESULT CChannel::AddMark(IHdpMark* mark) noexcept { return marks_.Add(mark); }
HRESULT CChannel::RemoveMark(IHdpMark* mark) noexcept { return marks_.Remove(mark); }

HRESULT CChannel::GetMainChannelID(LONG* id) noexcept { return HdpGetValue(mainChannelId_, id); }
HRESULT CChannel::SetMainChannelID(LONG id) noexcept { return HdpSetInteger(mainChannelId_, id); }

HRESULT CChannel::GetUserName(LPCWSTR* name) noexcept { return HdpGetFixedText(userName_, name); }
HRESULT CChannel::SetUserName(LPCWSTR name) noexcept { return HdpSetFixedText(userName_, name); }
HRESULT CChannel::GetPassword(LPCWSTR* password) noexcept { return HdpGetFixedText(password_, password); }
HRESULT CChannel::SetPassword(LPCWSTR password) noexcept { return HdpSetFixedText(password_, password); }
