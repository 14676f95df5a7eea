#include "PaxContentParser/model/CChannel.h"

#include "PaxContentParser/model/CMark.h"
#include "PaxContentParser/model/CMovie.h"
#include "platform/com/Boundary.h"

HRESULT CChannel::Create(IHdpChannel** out, LONG id) {
  return platform::CreateComObject<CChannel>(
      out, [](CChannel& channel) { return channel.CreateRemarks(); }, id);
}

CChannel::CChannel(LONG id) : id_(id) {}

HRESULT CChannel::GetId(LONG* id) noexcept try { return HdpGetValue(id_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::SetId(LONG id) noexcept try { return HdpSetInteger(id_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::GetName(LPCWSTR* name) noexcept try { return HdpGetText(name_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::SetName(LPCWSTR name) noexcept try { return HdpSetText(name_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::GetThumbnailFile(LPCWSTR* path) noexcept try {
  return HdpGetText(thumbnailFile_, path);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::SetThumbnailFile(LPCWSTR path) noexcept try { return HdpSetText(thumbnailFile_, path); } catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CChannel::GetMovieCount() noexcept { return movies_.Count(); }
HRESULT CChannel::GetMovie(LONG index, IHdpMovie** movie) noexcept try {
  return movies_.Get(index, movie);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CChannel::FindMovie(LONG id, IHdpMovie** movie) noexcept try {
  if (!movie) return E_POINTER;
  for (const auto& candidate : movies_.Items()) {
    LONG candidateId = 0;
    if (SUCCEEDED(candidate->GetId(&candidateId)) && candidateId == id) {
      candidate.CopyTo(movie);
      return S_OK;
    }
  }
  return E_INVALIDARG;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CChannel::CreateMovie(IHdpMovie** movie) noexcept try {
  return CMovie::Create(movie, ++movieCounter_);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::AddMovie(IHdpMovie* movie) noexcept try { return movies_.Add(movie); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::RemoveMovie(IHdpMovie* movie) noexcept try { return movies_.Remove(movie); } catch (...) {
  return platform::ResultOfCurrentException();
}

LONG CChannel::GetMarkCount() noexcept { return marks_.Count(); }
HRESULT CChannel::GetMark(LONG index, IHdpMark** mark) noexcept try { return marks_.Get(index, mark); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::CreateMark(IHdpMark** mark) noexcept try { return CMark::Create(mark, ++markCounter_); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::AddMark(IHdpMark* mark) noexcept try { return marks_.Add(mark); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::RemoveMark(IHdpMark* mark) noexcept try { return marks_.Remove(mark); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CChannel::GetMainChannelID(LONG* id) noexcept try { return HdpGetValue(mainChannelId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::SetMainChannelID(LONG id) noexcept try { return HdpSetInteger(mainChannelId_, id); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CChannel::GetUserName(LPCWSTR* name) noexcept try { return HdpGetFixedText(userName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::SetUserName(LPCWSTR name) noexcept try { return HdpSetFixedText(userName_, name); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::GetPassword(LPCWSTR* password) noexcept try {
  return HdpGetFixedText(password_, password);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CChannel::SetPassword(LPCWSTR password) noexcept try {
  return HdpSetFixedText(password_, password);
} catch (...) {
  return platform::ResultOfCurrentException();
}
