#pragma once
// The condition interface of every finder item. The content window passes
// its clip list through FilterClips of every item in the finder's order, the
// finder's buttons apply and clear, and the preset panel and the content
// window save and load the items' conditions as records of a condition list.
//
// Threads: the UI thread only.

#include <string>

#include "YolCatalogInfo.h"
#include "YolFileBrowser/finder/FinderFilters.h"

class CClipFinder {
 public:
  // Removes the clips that fail the stored condition (none when it is
  // empty), then rebuilds the condition text. S_OK.
  virtual HRESULT FilterClips(FinderClipList& clips) = 0;
  // Takes what the controls show as the stored condition. S_OK.
  virtual HRESULT ApplyControls() = 0;
  // Stores the empty condition, shows it and rebuilds the condition text. S_OK.
  virtual HRESULT ClearCondition() = 0;
  // One line for the preset panel; empty when the item shows no condition.
  virtual std::wstring GetConditionText() = 0;
  // Applies the controls, then appends the item's record when its kind
  // writes one for that condition. E_POINTER without a list, else S_OK.
  [[nodiscard]] virtual HRESULT SaveCondition(IYolCatalogInfoCondition* list) = 0;
  // Takes over the first record of the item's kind; a list without one, or
  // with one shorter than the layout, leaves the item as it was. E_POINTER
  // without a list, else S_OK.
  [[nodiscard]] virtual HRESULT LoadCondition(IYolCatalogInfoCondition* list) = 0;
  [[nodiscard]] virtual HRESULT GetConditionGuid(GUID* guid) = 0;
  virtual std::wstring GetItemCaption() = 0;
  // Sets the condition from a text; E_NOTIMPL where the kind has no text form.
  [[nodiscard]] virtual HRESULT SetConditionText(const std::wstring& text) = 0;

 protected:
  ~CClipFinder() = default;
};
