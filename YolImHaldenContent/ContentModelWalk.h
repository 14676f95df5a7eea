#pragma once
// Walks over the lists of a parsed content model in file order. Each visitor
// answers whether the walk goes on; an entry that cannot be read is passed
// over.

#include "PaxContentParser.h"
#include "platform/com/ComPtr.h"

// A model interface of the object, or null.
template <typename Face>
platform::ComPtr<Face> FaceOf(IUnknown* object) {
  platform::ComPtr<Face> face;
  // An object without the interface leaves face null.
  if (object) (void)object->QueryInterface(platform::IidOf<Face>(), face.ReleaseAndGetVoidAddress());
  return face;
}

template <typename Visit>
bool ForEachChannel(IPaxContentParser* content, Visit&& visit) {
  const LONG count = content->GetChannelCount();
  for (LONG i = 0; i < count; ++i) {
    platform::ComPtr<IHdpChannel> channel;
    if (FAILED(content->GetChannel(i, channel.ReleaseAndGetAddressOf())) || !channel) continue;
    if (!visit(channel.Get())) return false;
  }
  return true;
}

template <typename Visit>
bool ForEachMovieItem(IHdpChannel* channel, Visit&& visit) {
  const LONG movies = channel->GetMovieCount();
  for (LONG m = 0; m < movies; ++m) {
    platform::ComPtr<IHdpMovie> movie;
    if (FAILED(channel->GetMovie(m, movie.ReleaseAndGetAddressOf())) || !movie) continue;
    const LONG items = movie->GetMovieItemCount();
    for (LONG i = 0; i < items; ++i) {
      platform::ComPtr<IHdpMovieItem> item;
      if (FAILED(movie->GetMovieItem(i, item.ReleaseAndGetAddressOf())) || !item) continue;
      if (!visit(movie.Get(), item.Get())) return false;
    }
  }
  return true;
}

template <typename Visit>
bool ForEachMarkItem(IHdpChannel* channel, Visit&& visit) {
  const LONG marks = channel->GetMarkCount();
  for (LONG m = 0; m < marks; ++m) {
    platform::ComPtr<IHdpMark> mark;
    if (FAILED(channel->GetMark(m, mark.ReleaseAndGetAddressOf())) || !mark) continue;
    const LONG items = mark->GetMarkItemCount();
    for (LONG i = 0; i < items; ++i) {
      platform::ComPtr<IHdpMarkItem> item;
      if (FAILED(mark->GetMarkItem(i, item.ReleaseAndGetAddressOf())) || !item) continue;
      if (!visit(mark.Get(), item.Get())) return false;
    }
  }
  return true;
}
