/*
 * Rewrites the relative file paths inside a content document as absolute ones.
 * MakeContentPathsAbsolute works out the source folder once and walks the document from the
 * content element through channels, marks and movies down to their items; MakeAbsolute handles
 * each path by reading it and writing it back only when it needs changing. Objects that cannot be
 * fetched are passed over, and the rest are still handled.
 */
#include "YolFileBrowser/player/ContentPaths.h"

#include <vector>

#include "platform/com/ComPtr.h"

namespace {

// A path getter and setter of one model object.
template <typename Object>
void MakeAbsolute(Object* object, HRESULT (Object::*get)(LPCWSTR*), HRESULT (Object::*set)(LPCWSTR),
                  const std::wstring& folder) {
  // The member pointers let one routine serve every thumbnail, mark and movie path. A null object,
  // a failed getter or an empty path means nothing is written.
  LPCWSTR path = nullptr;
  if (!object || FAILED((object->*get)(&path)) || !path || !*path) return;
  // Copied so that nothing depends on the getter's pointer once the setter runs.
  const std::wstring current = path;
  if (IsAbsoluteContentPath(current)) return;
  (object->*set)(CombineContentPath(folder, current).c_str());
}

void MakeChannelPathsAbsolute(IHdpChannel* channel, const std::wstring& folder) {
  MakeAbsolute(channel, &IHdpChannel::GetThumbnailFile, &IHdpChannel::SetThumbnailFile, folder);
  for (LONG m = 0; m < channel->GetMarkCount(); ++m) {
    platform::ComPtr<IHdpMark> mark;
    if (FAILED(channel->GetMark(m, mark.ReleaseAndGetAddressOf())) || !mark) continue;
    for (LONG i = 0; i < mark->GetMarkItemCount(); ++i) {
      platform::ComPtr<IHdpMarkItem> item;
      if (FAILED(mark->GetMarkItem(i, item.ReleaseAndGetAddressOf()))) continue;
      MakeAbsolute(item.Get(), &IHdpMarkItem::GetMarkFile, &IHdpMarkItem::SetMarkFile, folder);
    }
  }
  for (LONG m = 0; m < channel->GetMovieCount(); ++m) {
    platform::ComPtr<IHdpMovie> movie;
    if (FAILED(channel->GetMovie(m, movie.ReleaseAndGetAddressOf())) || !movie) continue;
    MakeAbsolute(movie.Get(), &IHdpMovie::GetThumbnailFile, &IHdpMovie::SetThumbnailFile, folder);
    for (LONG i = 0; i < movie->GetMovieItemCount(); ++i) {
      platform::ComPtr<IHdpMovieItem> item;
      if (FAILED(movie->GetMovieItem(i, item.ReleaseAndGetAddressOf()))) continue;
      MakeAbsolute(item.Get(), &IHdpMovieItem::GetThumbnailFile, &IHdpMovieItem::SetThumbnailFile, folder);
      MakeAbsolute(item.Get(), &IHdpMovieItem::GetMovieFile, &IHdpMovieItem::SetMovieFile, folder);
    }
  }
}

}  // namespace

// document must not be null. Failing to get the content element does not stop the channels from
// being handled.
void MakeContentPathsAbsolute(IPaxContentParser* document, const std::wstring& sourcePath) {
  const std::wstring folder = ContentPathFolder(sourcePath);
  platform::ComPtr<IHdpContent> content;
  if (SUCCEEDED(document->GetContent(content.ReleaseAndGetAddressOf())))
    MakeAbsolute(content.Get(), &IHdpContent::GetThumbnailFile, &IHdpContent::SetThumbnailFile, folder);
  for (LONG c = 0; c < document->GetChannelCount(); ++c) {
    platform::ComPtr<IHdpChannel> channel;
    if (SUCCEEDED(document->GetChannel(c, channel.ReleaseAndGetAddressOf())) && channel)
      MakeChannelPathsAbsolute(channel.Get(), folder);
  }
}
