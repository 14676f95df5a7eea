/*
 * Changes a label word in memory first, then writes the change store by store. ApplyWordChange
 * remembers each clip's old word and groups the clips by owning store, so a failed cache update
 * undoes that store's group only and the others keep their change.
 */
#include "YolFileBrowser/views/ClipWordUpdate.h"

#include <map>

#include "YolCatalogInfoManager.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipCacheControl.h"

using platform::ComPtr;
using platform::QueryAs;

namespace {

DWORD Read(IYolClipAdditionalInfo& info, ClipWord word) {
  return word == ClipWord::Label ? info.GetLabel() : info.GetSpecialLabel();
}

void Write(IYolClipAdditionalInfo& info, ClipWord word, DWORD value) {
  if (word == ClipWord::Label)
    info.SetLabel(value);
  else
    info.SetSpecialLabel(value);
}

}  // namespace

bool ClipsHaveWords(const ClipList& clips) {
  for (const auto& clip : clips)
    if (!clip || !QueryAs<IYolClipAdditionalInfo>(clip.Get())) return false;
  return true;
}

bool AllHaveBits(const ClipList& clips, ClipWord word, DWORD mask) {
  for (const auto& clip : clips) {
    const auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
    if (!info || (Read(*info.Get(), word) & mask) != mask) return false;
  }
  // An empty list also gives true.
  return true;
}

bool ApplyWordChange(const ClipList& clips, const WordChange& change, const CJovLog& log) {
  if (!ClipsHaveWords(clips)) return false;
  std::map<IYolCatalogInfoManager*, YolClipInfoList> groups;
  std::map<IYolClipInfo*, DWORD> before;
  for (const auto& clip : clips) {
    const auto info = QueryAs<IYolClipAdditionalInfo>(clip.Get());
    const DWORD old = Read(*info.Get(), change.word);
    // A clip listed twice is handled once; a second pass would otherwise record the changed word
    // as the old one and break the restore.
    if (!before.emplace(clip.Get(), old).second) continue;
    // With old word 5, setting mask 2 gives 7, and clearing mask 4 gives 1.
    Write(*info.Get(), change.word, change.clearAll ? 0 : (change.set ? old | change.mask : old & ~change.mask));
    groups[static_cast<IYolCatalogInfoManager*>(clip->GetOwner())].push_back(clip);
  }
  const DWORD mask = change.clearAll ? 0xFFFFFFFF : change.mask;
  // clearAll overrides set: the cache is told to clear all 32 bits.
  const BOOL set = change.set && !change.clearAll ? TRUE : FALSE;
  for (const auto& [store, group] : groups) {
    const auto cache = store ? QueryAs<IYolClipCacheControl>(store) : ComPtr<IYolClipCacheControl>();
    // Clips with no store or no cache control keep the new word in memory, with no cache write.
    if (!cache) continue;
    const HRESULT written = change.word == ClipWord::Label ? cache->UpdateLabel(group, set, mask)
                                                           : cache->UpdateSpecialLabel(group, set, mask);
    if (SUCCEEDED(written)) continue;
    log.Error(L"clip label update failed : 0x%08x", static_cast<UINT>(written));
    for (const auto& clip : group)
      Write(*QueryAs<IYolClipAdditionalInfo>(clip.Get()).Get(), change.word, before[clip.Get()]);
  }
  return true;
}
