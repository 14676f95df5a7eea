#pragma once
// The clip cache of a store: the clips an importer found for each preset,
// and the user data of each clip (labels, title, comment, thumbnails, poster
// frame, chapters, in/out ranges). A preset store answers queries for
// IYolClipCacheControl with it; the content window, the clip views, the
// player launchers and the player's server interface call it by slot, so
// the order of the methods is fixed.
//
// Threads: one lock per cache serialises every call, from any thread; each
// call is one transaction. A preset is named by its GUID (smart presets
// share their base preset's GUID and so its clips); clips are found by check
// sum and project path, the path compared without regard to letter case.
// A cache whose file was deleted closes at its next call and fails every
// call from then on with E_FAIL.

#include <vector>

#include "YolCatalogInfo.h"
#include "YolClipInfo.h"
#include "platform/com/ComPtr.h"

using YolClipInfoList = std::vector<platform::ComPtr<IYolClipInfo>>;
using YolCatalogInfoList = std::vector<platform::ComPtr<IYolCatalogInfo>>;

struct IYolClipCacheControl : IUnknown {
  // Gives the preset a number in the cache unless it has one.
  [[nodiscard]] virtual HRESULT RegisterCatalogId(REFGUID preset) noexcept = 0;
  [[nodiscard]] virtual HRESULT RegisterCatalogIds(const std::vector<GUID>& presets) noexcept = 0;
  // Removes the preset, its links and the clips no other preset links;
  // S_FALSE for a preset the cache does not know.
  [[nodiscard]] virtual HRESULT DeleteCatalogId(REFGUID preset) noexcept = 0;
  // Makes the preset's cached clips exactly the list. E_FAIL for a preset
  // without a search folder; S_FALSE, writing nothing, when its search
  // folder does not exist.
  [[nodiscard]] virtual HRESULT SaveCatalogClipInfoList(IYolCatalogInfo* preset,
                                                        const YolClipInfoList& clips) noexcept = 0;
  // Appends the preset's cached clips to clips; E_FAIL when the preset is
  // not registered.
  [[nodiscard]] virtual HRESULT LoadCatalogClipInfoList(IYolCatalogInfo* preset, YolClipInfoList& clips) noexcept = 0;
  // Stores the clips afresh (any stored version of them is deleted first)
  // and adds them to the preset, keeping its other clips. Nothing changes
  // when a step fails.
  [[nodiscard]] virtual HRESULT AddCatalogClipInfoList(REFGUID preset, const YolClipInfoList& clips) noexcept = 0;
  // Deletes the clips from the whole cache, with every preset's link to
  // them; E_FAIL, deleting nothing, when the preset is not registered.
  [[nodiscard]] virtual HRESULT DeleteClipInfoList(REFGUID preset, const YolClipInfoList& clips) noexcept = 0;
  // Refill the clip's user and scene chapters, or its six in/out lists,
  // from the cache.
  [[nodiscard]] virtual HRESULT LoadUserChapter(IYolClipInfo* clip) noexcept = 0;
  [[nodiscard]] virtual HRESULT LoadUserInOut(IYolClipInfo* clip) noexcept = 0;
  // The updates below write what the clip records hold now. A clip the
  // cache does not hold yet is stored whole, linked to no preset.
  [[nodiscard]] virtual HRESULT UpdateTitle(const YolClipInfoList& clips) noexcept = 0;
  [[nodiscard]] virtual HRESULT UpdateComment(const YolClipInfoList& clips) noexcept = 0;
  // Bring the stored user and scene chapters, or the user in/out ranges,
  // to the clip's state, writing only the rows that differ.
  [[nodiscard]] virtual HRESULT UpdateChapter(IYolClipInfo* clip) noexcept = 0;
  [[nodiscard]] virtual HRESULT UpdateUserInOut(IYolClipInfo* clip) noexcept = 0;
  // Sets (set non-zero) or clears the mask's bits of each clip's stored
  // label word, or special-label word, and gives the clip the stored result.
  [[nodiscard]] virtual HRESULT UpdateLabel(const YolClipInfoList& clips, BOOL set, DWORD mask) noexcept = 0;
  [[nodiscard]] virtual HRESULT UpdateSpecialLabel(const YolClipInfoList& clips, BOOL set, DWORD mask) noexcept = 0;
  // Writes both thumbnail paths when either differs from the stored one.
  [[nodiscard]] virtual HRESULT UpdataThumbnailFilePath(IYolClipInfo* clip) noexcept = 0;
  [[nodiscard]] virtual HRESULT UpdatePosterFrame(IYolClipInfo* clip) noexcept = 0;

 protected:
  ~IYolClipCacheControl() = default;
};
PLATFORM_INTERFACE_ID(IYolClipCacheControl, "045DA3F8-CE14-40DA-BE3B-650E3215BCE3");

struct IYolClipCacheControl2 : IUnknown {
  // Appends the cached clips of the presets, each clip once; E_FAIL when
  // none of the presets is registered.
  [[nodiscard]] virtual HRESULT LoadCatalogClipInfoList(const YolCatalogInfoList& presets,
                                                        YolClipInfoList& clips) noexcept = 0;

 protected:
  ~IYolClipCacheControl2() = default;
};
PLATFORM_INTERFACE_ID(IYolClipCacheControl2, "AF1C250D-1D90-420C-BCBF-C1351E3AFFC9");
