#include "YolFileBrowser/contentwnd/VisibleClips.h"

#include <vector>

#include "YolClipAdditionalInfo.h"
#include "YolFileBrowser/viewrules/ParallelRuns.h"

namespace {

enum Visibility : char { kHidden, kFilteredOut, kListed };

Visibility VisibilityOf(IYolClipInfo* clip, DWORD typeFilter) {
  if (!clip) return kHidden;
  platform::ComPtr<IYolClipAdditionalInfo> additional;
  if (FAILED(clip->QueryInterface(IID_IYolClipAdditionalInfo,
                                  reinterpret_cast<void**>(additional.ReleaseAndGetAddressOf()))) ||
      !additional || additional->GetHideFlag() != 0)
    return kHidden;
  const DWORD type = clip->GetClipType() != 0 ? clip->GetClipType() : kDefaultClipType;
  return (type & typeFilter) != 0 ? kListed : kFilteredOut;
}

}  // namespace

std::size_t KeepVisibleClips(ClipList& clips, DWORD typeFilter, std::size_t singleThreadLimit) {
  // Each record's memory is a wait of its own: the reads of long lists are
  // spread over threads, and the list is then compacted on this one.
  std::vector<Visibility> visibility(clips.size());
  ForEachRun(clips.size(), singleThreadLimit, [&](std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) visibility[i] = VisibilityOf(clips[i].Get(), typeFilter);
  });
  std::size_t notHidden = 0;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    if (visibility[i] != kHidden) ++notHidden;
    if (visibility[i] == kListed) clips[kept++] = std::move(clips[i]);
  }
  clips.resize(kept);
  return notHidden;
}
