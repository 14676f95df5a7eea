/*
 * Builds a content document in memory from a tree of specs and can save it to disk. The build goes
 * top down: a parent creates a child object, the child is filled, and then it is added back to
 * that parent, so nothing half filled is attached. A checked call that fails ends the build, and
 * its HRESULT passes unchanged through the helpers to the caller. Saving runs the same build first
 * and then chooses between a plain and a password save.
 */
#include "ContentFiles.h"

#include "common/content/ContentParserClient.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

HRESULT AddSections(IHdpMovieItem* item, const std::vector<SectionSpec>& sections) {
  // Returning before the query means an item without sections does not need IHdpMovieItem3 at all.
  if (sections.empty()) return S_OK;
  const auto sectioned = QueryAs<IHdpMovieItem3>(item);
  if (!sectioned) return E_NOINTERFACE;
  for (const SectionSpec& spec : sections) {
    ComPtr<IHdpMovieFileSection> section;
    HRESULT hr = sectioned->CreateSection(section.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    section->SetIndex(spec.index);
    // The time and the two in/out ranges are independent: each setter runs only when its optional
    // holds a value, so a section may carry none or all three.
    if (spec.time) section->SetTime(&*spec.time);
    if (spec.inOutMs) section->SetInOutTime(spec.inOutMs->first, spec.inOutMs->second);
    if (spec.inOutFrames) section->SetInOutFrame(spec.inOutFrames->first, spec.inOutFrames->second);
    if (FAILED(hr = sectioned->AddSection(section.Get()))) return hr;
  }
  return S_OK;
}

HRESULT AddMovies(IHdpChannel* channel, const std::vector<MovieSpec>& movies) {
  for (const MovieSpec& spec : movies) {
    ComPtr<IHdpMovie> movie;
    HRESULT hr = channel->CreateMovie(movie.ReleaseAndGetAddressOf());
    if (FAILED(hr)) return hr;
    movie->SetId(spec.id);
    movie->SetMultiSaveID(spec.multiSaveId);
    // A movie object without IHdpMovie2 is left without its type and the build goes on, but a
    // SetType that fails ends it.
    if (!spec.type.empty())
      if (const auto typed = QueryAs<IHdpMovie2>(movie.Get()); typed && FAILED(hr = typed->SetType(spec.type.c_str())))
        return hr;
    for (const ItemSpec& itemSpec : spec.items) {
      ComPtr<IHdpMovieItem> item;
      if (FAILED(hr = movie->CreateMovieItem(item.ReleaseAndGetAddressOf()))) return hr;
      item->SetIndex(itemSpec.index);
      if (FAILED(hr = item->SetMovieFile(itemSpec.file.c_str()))) return hr;
      if (itemSpec.time) item->SetTime(&*itemSpec.time);
      if (FAILED(hr = AddSections(item.Get(), itemSpec.sections))) return hr;
      if (FAILED(hr = movie->AddMovieItem(item.Get()))) return hr;
    }
    if (FAILED(hr = channel->AddMovie(movie.Get()))) return hr;
  }
  return S_OK;
}

HRESULT AddMarks(IHdpChannel* channel, const std::vector<std::wstring>& marks) {
  // No files means no mark object on the channel, rather than an empty one. Otherwise all the
  // files share one mark, with one item for each file.
  if (marks.empty()) return S_OK;
  ComPtr<IHdpMark> mark;
  HRESULT hr = channel->CreateMark(mark.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  for (const std::wstring& file : marks) {
    ComPtr<IHdpMarkItem> item;
    if (FAILED(hr = mark->CreateMarkItem(item.ReleaseAndGetAddressOf()))) return hr;
    if (FAILED(hr = item->SetMarkFile(file.c_str()))) return hr;
    if (FAILED(hr = mark->AddMarkItem(item.Get()))) return hr;
  }
  return channel->AddMark(mark.Get());
}

}  // namespace

// wDayOfWeek stays 0 whatever the date, because the value initialisation is all that touches it.
// No argument is range checked.
SYSTEMTIME LocalTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second, WORD milliseconds) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wMilliseconds = milliseconds;
  return time;
}

HRESULT MakeContentDocument(const ContentSpec& spec, ComPtr<IPaxContentParser>& document) {
  // Static, so the client outlives the call and the document handed back. IsLoaded is asked on
  // each call, so Load is skipped once the client reports itself loaded.
  static CContentParserClient client;
  HRESULT hr = client.IsLoaded() ? S_OK : client.Load();
  // The caller's pointer is filled here, before the content is. After a later failure it still
  // holds a partly built document, so callers must go by the HRESULT.
  if (FAILED(hr) || FAILED(hr = client.CreateDocument(document.ReleaseAndGetAddressOf()))) return hr;
  ComPtr<IHdpContent> content;
  if (FAILED(hr = document->GetContent(content.ReleaseAndGetAddressOf()))) return hr;
  if (FAILED(hr = content->SetName(spec.name.c_str()))) return hr;
  if (spec.start) content->SetStartTime(&*spec.start);
  if (spec.end) content->SetEndTime(&*spec.end);
  for (const ChannelSpec& channelSpec : spec.channels) {
    ComPtr<IHdpChannel> channel;
    if (FAILED(hr = document->CreateChannel(channel.ReleaseAndGetAddressOf()))) return hr;
    if (!channelSpec.name.empty() && FAILED(hr = channel->SetName(channelSpec.name.c_str()))) return hr;
    if (channelSpec.mainChannelId)
      if (const auto second = QueryAs<IHdpChannel2>(channel.Get()))
        second->SetMainChannelID(*channelSpec.mainChannelId);
    // The user name decides: a password without one is ignored. Unlike the main channel ID above,
    // credentials that the channel object cannot take end the build with E_NOINTERFACE.
    if (!channelSpec.userName.empty()) {
      const auto shared = QueryAs<IHdpChannel3>(channel.Get());
      if (!shared) return E_NOINTERFACE;
      if (FAILED(hr = shared->SetUserName(channelSpec.userName.c_str())) ||
          FAILED(hr = shared->SetPassword(channelSpec.password.c_str())))
        return hr;
    }
    if (FAILED(hr = AddMovies(channel.Get(), channelSpec.movies))) return hr;
    if (FAILED(hr = AddMarks(channel.Get(), channelSpec.marks))) return hr;
    // Channels are added in the order of the spec, so a proxy's mainChannelId can be worked out
    // beforehand: the first channel in the list is 1, the second 2.
    if (FAILED(hr = document->AddChannel(channel.Get()))) return hr;
  }
  return S_OK;
}

HRESULT WriteContentFile(const ContentSpec& spec, const std::wstring& path) {
  ComPtr<IPaxContentParser> document;
  HRESULT hr = MakeContentDocument(spec, document);
  if (FAILED(hr)) return hr;
  if (spec.password.empty()) return document->Save(path.c_str());
  const auto protectedDocument = QueryAs<IPaxContentParser3>(document.Get());
  return protectedDocument ? protectedDocument->Save(path.c_str(), spec.password.c_str()) : E_NOINTERFACE;
}
