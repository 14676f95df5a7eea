/*
 * Turns "-finder item text" triples from the command line into a condition list, and adds the
 * favourites record to an existing list. ItemKind maps the item word to its GUID, and the text is
 * encoded and appended as one record per triple. Unknown items are reported back instead of
 * failing the call.
 */
#include "YolFileBrowser/finder/FinderStartupConditions.h"

#include <cwctype>

#include "YolFileBrowser/finder/FinderConditionData.h"
#include "YolFileBrowser/finder/FinderConditionKinds.h"
#include "YolFileBrowser/store/CCatalogInfoCondition.h"
#include "common/log/JovLog.h"
#include "platform/com/Boundary.h"

namespace {

// Only text is lowered, so word must be given in lower case. Both must end together: "titles" does
// not equal "title".
bool EqualsWithoutCase(const std::wstring& text, const wchar_t* word) {
  std::size_t i = 0;
  for (; i < text.size() && word[i]; ++i)
    if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(word[i])) return false;
  return i == text.size() && !word[i];
}

const GUID* ItemKind(const std::wstring& word) {
  if (EqualsWithoutCase(word, L"title")) return &kFinderTitleCondition;
  if (EqualsWithoutCase(word, L"patientname")) return &kFinderPatientNameCondition;
  if (EqualsWithoutCase(word, L"patientid")) return &kFinderPatientIdCondition;
  return nullptr;
}

}  // namespace

HRESULT BuildFinderStartupConditions(const std::vector<std::wstring>& arguments, IJovLogWriter* log,
                                     IYolCatalogInfoCondition** list,
                                     std::vector<std::wstring>* unknownItems) noexcept {
  if (!list || !unknownItems) return E_POINTER;
  // An exception leaving a noexcept function would end the program, so the work that can throw,
  // such as push_back, runs inside the guard.
  return platform::GuardResult([&]() -> HRESULT {
    const CJovLog logger(log);
    platform::ComPtr<IYolCatalogInfoCondition> conditions;
    // The option needs two words after it; a "-finder" with fewer is ignored.
    for (std::size_t i = 0; i + 2 < arguments.size(); ++i) {
      if (!EqualsWithoutCase(arguments[i], L"-finder")) continue;
      const std::wstring& item = arguments[i + 1];
      const std::wstring& text = arguments[i + 2];
      // Skips item and text, also for an unknown item, so a text that itself reads "-finder" is
      // not taken as an option.
      i += 2;
      const GUID* kind = ItemKind(item);
      if (!kind) {
        logger.Warn(L"unknown item text : %s", item.c_str());
        unknownItems->push_back(item);
        continue;
      }
      // The list is made at the first known item. With none, the call succeeds and *list becomes
      // null.
      if (!conditions) {
        const HRESULT made = CreateCatalogInfoCondition(conditions.ReleaseAndGetAddressOf());
        if (FAILED(made)) return made;
      }
      // The record copies the bytes, so the temporary encoding may go.
      const auto record = MakeFinderCondition(*kind, EncodeFinderText(text));
      if (!record) return E_OUTOFMEMORY;
      if (HRESULT added = conditions->AddCondition(record); FAILED(added)) return added;
      logger.Info(L"finder : %s, text of %zu characters", item.c_str(), text.size());
    }
    *list = conditions.Detach();
    return S_OK;
  });
}

HRESULT AddFavouritesPresetCondition(IYolCatalogInfoCondition* list) noexcept {
  if (!list) return E_POINTER;
  return platform::GuardResult([&]() -> HRESULT {
    const auto record = MakeFinderCondition(kFinderFavouritesCondition, EncodeFinderInt(1));
    if (!record) return E_OUTOFMEMORY;
    return list->AddCondition(record);
  });
}
