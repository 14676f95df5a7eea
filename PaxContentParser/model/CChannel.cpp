/*
 * Implements a channel that owns a list of movies and a list of marks beside its own properties.
 * Adding a child takes two calls: CreateMovie or CreateMark makes a numbered object, and AddMovie
 * or AddMark puts it in the list.
 */
#include "PaxContentParser/model/CChannel.h"

#include "PaxContentParser/model/CMark.h"
#include "PaxContentParser/model/CMovie.h"

HRESULT CChannel::Create(IHdpChannel** out, LONG id) {
  // CreateRemarks runs on the new object as part of its creation, and its result goes back to
  // CreateComObject.
  return platform::CreateComObject<CChannel>(
      out, [](CChannel& channel) { return channel.CreateRemarks(); }, id);
}

CChannel::CChannel(LONG id) : id_(id) {}

HRESULT CChannel::GetId(LONG* id) { return HdpGetValue(id_, id); }
HRESULT CChannel::SetId(LONG id) { return HdpSetInteger(id_, id); }
HRESULT CChannel::GetName(LPCWSTR* name) { return HdpGetText(name_, name); }
HRESULT CChannel::SetName(LPCWSTR name) { return HdpSetText(name_, name); }
HRESULT CChannel::GetThumbnailFile(LPCWSTR* path) { return HdpGetText(thumbnailFile_, path); }
HRESULT CChannel::SetThumbnailFile(LPCWSTR path) { return HdpSetText(thumbnailFile_, path); }

LONG CChannel::GetMovieCount() { return movies_.Count(); }
HRESULT CChannel::GetMovie(LONG index, IHdpMovie** movie) { return movies_.Get(index, movie); }

// Searches in list order, so the first match wins if several movies carry the same id. When
// nothing matches, the result is E_INVALIDARG and the caller's pointer is not written.
HRESULT CChannel::FindMovie(LONG id, IHdpMovie** movie) {
  if (!movie) return E_POINTER;
  for (const auto& candidate : movies_.Items()) {
    LONG candidateId = 0;
    // The id is asked of the movie each time, so a changed id is found at once. A movie that
    // cannot give its id is skipped and does not end the search.
    if (SUCCEEDED(candidate->GetId(&candidateId)) && candidateId == id) {
      candidate.CopyTo(movie);
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// The counter rises before use, so the first movie gets 1 and the second 2. The number is used up
// even if the movie is never added.
HRESULT CChannel::CreateMovie(IHdpMovie** movie) { return CMovie::Create(movie, ++movieCounter_); }
HRESULT CChannel::AddMovie(IHdpMovie* movie) { return movies_.Add(movie); }
HRESULT CChannel::RemoveMovie(IHdpMovie* movie) { return movies_.Remove(movie); }

LONG CChannel::GetMarkCount() { return marks_.Count(); }
HRESULT CChannel::GetMark(LONG index, IHdpMark** mark) { return marks_.Get(index, mark); }
// Marks have their own counter, so a mark and a movie of one channel can both have number 1.
HRESULT CChannel::CreateMark(IHdpMark** mark) { return CMark::Create(mark, ++markCounter_); }
HRESULT CChannel::AddMark(IHdpMark* mark) { return marks_.Add(mark); }
HRESULT CChannel::RemoveMark(IHdpMark* mark) { return marks_.Remove(mark); }

HRESULT CChannel::GetMainChannelID(LONG* id) { return HdpGetValue(mainChannelId_, id); }
HRESULT CChannel::SetMainChannelID(LONG id) { return HdpSetInteger(mainChannelId_, id); }

HRESULT CChannel::GetUserName(LPCWSTR* name) { return HdpGetFixedText(userName_, name); }
HRESULT CChannel::SetUserName(LPCWSTR name) { return HdpSetFixedText(userName_, name); }
HRESULT CChannel::GetPassword(LPCWSTR* password) { return HdpGetFixedText(password_, password); }
HRESULT CChannel::SetPassword(LPCWSTR password) { return HdpSetFixedText(password_, password); }
